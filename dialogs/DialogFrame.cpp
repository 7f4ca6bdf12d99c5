#include "DialogFrame.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

void DialogFrame::finish(QDialog *dialog, QWidget *content, QDialogButtonBox *buttonBox)
{
    // The icon is set by hand so that it shows whether or not the style puts icons on
    // dialog buttons itself.
    QPushButton *pushButtonOk = buttonBox->button(QDialogButtonBox::Ok);
    pushButtonOk->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    QObject::connect(pushButtonOk, SIGNAL(clicked()), dialog, SLOT(close()));

    QGridLayout *layout = new QGridLayout(dialog);
    layout->addWidget(content);
    layout->addWidget(buttonBox);

    dialog->adjustSize();
    dialog->setFixedSize(dialog->size());
}
