#include "QtDialogSettings.h"

#include "DialogFrame.h"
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
    // Set by hand so that it shows whatever the style does with dialog buttons.
    pushButtonAbout->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView));
    connect(pushButtonAbout, SIGNAL(clicked()), this, SLOT(slotPushButtonAbout()));
    buttonBox->addButton(pushButtonAbout, QDialogButtonBox::ActionRole);

    // The natural size is the preview's size hint plus the frame and the button row; it
    // scales with the screen's DPI through that hint and stays fixed.
    DialogFrame::finish(this, groupBox, buttonBox);
}

QtDialogSettings::~QtDialogSettings() = default;

void QtDialogSettings::slotPushButtonAbout()
{
    // A new box for every click, gone by the time the slot returns, however it returns.
    QScopedPointer<QtDialogAbout> about(new QtDialogAbout(this));
    about->exec();
}
