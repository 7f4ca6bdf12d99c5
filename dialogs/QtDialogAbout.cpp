#include "QtDialogAbout.h"

#include "DialogFrame.h"
#include "SeaPage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace {

// Names rather than people: the saver is written by a group, and stays theirs.
const char authorLine[] = "The Vantrel developers";
const char contactAddress[] = "vantrel@example.org";

// The page about how the sea is made ships with the program: next to it in the build tree,
// under share/doc once installed.
QString publicationAddress()
{
    const QString page = SeaPage::indexFile(QCoreApplication::applicationDirPath());
    // Fully encoded and escaped, so that no directory name can end the attribute early.
    return QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded).toHtmlEscaped();
}

// The program file's name up to its first dot, whatever the platform: Windows already gives
// that as the application name, other systems give the whole file name.
QString programName()
{
    return QFileInfo(QCoreApplication::applicationName()).baseName();
}

} // namespace

QtDialogAbout::QtDialogAbout(QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(tr("About ") + programName());

    QGroupBox *groupBox = new QGroupBox(this);

    QLabel *labelAuthor = new QLabel(QString::fromLatin1(authorLine), groupBox);
    QFont font = labelAuthor->font();
    font.setWeight(QFont::Bold);
    labelAuthor->setFont(font);

    QLabel *labelPublication = new QLabel(QStringLiteral("<a href=\"") + publicationAddress()
                                              + QStringLiteral("\">") + tr("How the Vantrel sea is made")
                                              + QStringLiteral("</a>"),
                                          groupBox);
    labelPublication->setTextInteractionFlags(Qt::TextBrowserInteraction);
    labelPublication->setOpenExternalLinks(true);

    // Shown to be read and copied; there is deliberately no mail program behind it.
    const QString contact = QString::fromLatin1(contactAddress);
    QLabel *labelContact = new QLabel(QStringLiteral("<a href=\"") + contact + QStringLiteral("\">")
                                          + contact + QStringLiteral("</a>"),
                                      groupBox);
    labelContact->setTextInteractionFlags(Qt::TextBrowserInteraction);

    QGridLayout *groupLayout = new QGridLayout(groupBox);
    groupLayout->addWidget(labelAuthor, 0, 0, Qt::AlignHCenter);
    groupLayout->addWidget(labelPublication, 1, 0, Qt::AlignHCenter);
    groupLayout->addWidget(labelContact, 2, 0, Qt::AlignHCenter);

    QDialogButtonBox *buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    buttonBox->addButton(QDialogButtonBox::Ok);
    DialogFrame::finish(this, groupBox, buttonBox);
}

QtDialogAbout::~QtDialogAbout() = default;
