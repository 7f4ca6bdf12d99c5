#include "QtDialogSettings.h"

#include "QtDialogAbout.h"
#include "QtVantrel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScopedPointer>
#include <QStyle>

QtDialogSettings::QtDialogSettings(QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , preview(nullptr)
{
    setWindowTitle(tr("Settings"));

    QGroupBox *groupBox = new QGroupBox(this);
    preview = new QtVantrel(groupBox);
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QGridLayout *groupLayout = new QGridLayout(groupBox);
    groupLayout->addWidget(preview);

    QDialogButtonBox *buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    buttonBox->addButton(QDialogButtonBox::Ok);

    QPushButton *pushButtonAbout = new QPushButton(tr("About..."), buttonBox);
    pushButtonAbout->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView));
    connect(pushButtonAbout, SIGNAL(clicked()), this, SLOT(slotPushButtonAbout()));
    buttonBox->addButton(pushButtonAbout, QDialogButtonBox::ActionRole);

    // The icons are set by hand so that they show whether or not the style puts icons on
    // dialog buttons itself.
    QPushButton *pushButtonOk = buttonBox->button(QDialogButtonBox::Ok);
    pushButtonOk->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(pushButtonOk, SIGNAL(clicked()), this, SLOT(close()));

    QGridLayout *layout = new QGridLayout(this);
    layout->addWidget(groupBox);
    layout->addWidget(buttonBox);

    // The natural size is the preview's size hint plus the frame and the button row; it
    // scales with the screen's DPI through that hint and stays fixed.
    adjustSize();
    setFixedSize(size());
}

QtDialogSettings::~QtDialogSettings() = default;

void QtDialogSettings::slotPushButtonAbout()
{
    // A new box for every click, gone by the time the slot returns, however it returns.
    QScopedPointer<QtDialogAbout> about(new QtDialogAbout(this));
    about->exec();
}
