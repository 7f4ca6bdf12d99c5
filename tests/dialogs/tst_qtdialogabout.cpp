/*
 * Checks the About box in two ways: built directly in this process, and inside the real program,
 * driven through the X server. Qt Test runs initTestCase first, which points XDG_DATA_HOME at a
 * temporary folder; the link test later expects the opened page below that folder. The tests of
 * text, font, alignment and links reach the labels through one helper that goes by grid row: 0 is
 * the author, 1 the publication, 2 the contact. Tests that need the keyboard or a settled layout
 * show the box and wait for the window system before they look at it.
 */
#include "ChildProgram.h"
#include "DialogEnding.h"
#include "QtDialogAbout.h"
#include "QtDialogSettings.h"
#include "TitleBarFlags.h"
#include "UrlCatcher.h"
#include "XdoTool.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <utility>

namespace {

// Compared both with the text of the publication line and with the title element of the shipped
// page, so a new wording has to be made in the box, the page and here together.
const QString publicationTitle = QStringLiteral("How the Vantrel sea is made");
// Both the text the contact line shows and the exact argument its linkActivated signal must carry,
// so the link's target is the bare address without a mailto: prefix.
const QString contactAddress = QStringLiteral("vantrel@example.org");
// Whatever a link in the box could hand to the desktop.
const QStringList everyScheme{QString(), QStringLiteral("file"), QStringLiteral("mailto"),
                              QStringLiteral("http"), QStringLiteral("https")};

} // namespace

// Tests that need a box build their own on the stack, so nothing done to one box reaches the next
// test; the data folder is what they share.
class tst_QtDialogAbout : public QObject
{
    Q_OBJECT

private:
    // Null when the group box, its grid, the cell or a QLabel in it is missing, so callers verify
    // the result before they use it.
    static QLabel *label(QtDialogAbout &dialog, int row);
    // False when the dialog never became the active window.
    static bool showActive(QtDialogAbout &dialog);

    // A member, so that the folder named by XDG_DATA_HOME exists for as long as the tests run and
    // is removed with the test object.
    QTemporaryDir dataHome;

private slots:
    void initTestCase();
    void titleBarHasNoButtons_data();
    void titleBarHasNoButtons();
    void titleNamesTheProgram();
    void titleFollowsProgramFileName();
    void labelsSayWhatTheyShould_data();
    void labelsSayWhatTheyShould();
    void authorIsBold();
    void linesAreCentred();
    void sizeIsFixed();
    void linkReachesDesktopOnlyForPublication_data();
    void linkReachesDesktopOnlyForPublication();
    void execEndsRejected_data();
    void execEndsRejected();
    void publicationPageShipsWithProgram();
};

QLabel *tst_QtDialogAbout::label(QtDialogAbout &dialog, int row)
{
    // Each step hands a null on to the next, so a changed structure ends in the caller's QVERIFY
    // instead of a crash. The lookup relies on the first group box found being the one with the
    // lines, and on the labels sitting in column 0.
    QGroupBox *box = dialog.findChild<QGroupBox *>();
    QGridLayout *grid = box ? qobject_cast<QGridLayout *>(box->layout()) : nullptr;
    QLayoutItem *item = grid ? grid->itemAtPosition(row, 0) : nullptr;
    // An item that is a spacer or a nested layout has no widget; qobject_cast returns null for
    // that, as it does for a widget of another class.
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

void tst_QtDialogAbout::initTestCase()
{
    QVERIFY(dataHome.isValid());
    // Has to happen before a dialog looks up the user's data folder. The page then lands in the
    // temporary folder and not in the home of whoever runs the test.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
}

bool tst_QtDialogAbout::showActive(QtDialogAbout &dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    // Activation is asked for only after the window is exposed, because a window not yet on the
    // screen cannot take the focus. Without an active window there is no focus widget to send keys
    // to.
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

void tst_QtDialogAbout::titleBarHasNoButtons_data()
{
    TitleBarFlags::addRows();
}

void tst_QtDialogAbout::titleBarHasNoButtons()
{
    QFETCH(int, flag);
    QFETCH(bool, present);
    QtDialogAbout dialog;
    // Qt::Dialog contains the bit of Qt::Window, so the type is compared as a whole value; the
    // single hint of each row is then tested with a mask.
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    QCOMPARE(bool(dialog.windowFlags() & Qt::WindowFlags(flag)), present);
}

void tst_QtDialogAbout::titleNamesTheProgram()
{
    QtDialogAbout dialog;
    // The name is that of the running executable, here the test itself, so renaming the test
    // target changes the expected title.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About tst_qtdialogabout"));
}

void tst_QtDialogAbout::titleFollowsProgramFileName()
{
    if (!XdoTool::available())
        QSKIP("xdotool is not installed (scripts/packages.txt)");
    // The real program under a name with several dots: only the part before the first dot
    // names it in the About box.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("My.Sea.Saver.bin"));
    QVERIFY(QFile::copy(QStringLiteral(VANTREL_EXECUTABLE), copy));
    // The permissions found on the copy are kept and the owner's execute bit is added, since the
    // copy could not be started without it.
    QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner));

    ChildProgram saver(copy);
    saver.process.setWorkingDirectory(dir.path());
    saver.start({});
    QVERIFY(saver.process.waitForStarted(30000));
    const qulonglong settings = XdoTool::waitForWindow(saver.process.processId(),
                                                       QStringLiteral("^Settings$"), 30000);
    QVERIFY2(settings, "the settings dialog did not appear");

    // Where the About button sits: the same dialog built here, with the same toolkit.
    QtDialogSettings twin;
    twin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&twin));
    QDialogButtonBox *box = twin.findChild<QDialogButtonBox *>();
    // The button is known by its ActionRole and not by its text. Should there be several, the last
    // one is taken; should there be none, the null stays and the check after the loop fails.
    QPushButton *about = nullptr;
    for (QAbstractButton *button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::ActionRole)
            about = qobject_cast<QPushButton *>(button);
    QVERIFY(about);
    // The button lies inside the button box, so its own coordinates would be off; XdoTool::click
    // takes a point in the coordinates of the whole window.
    const QPoint aboutCentre = about->mapTo(&twin, about->rect().center());
    // The point found on the twin is right for the other process only if both dialogs are laid out
    // alike. Equal sizes are checked as a sign of that before clicking.
    QCOMPARE(XdoTool::geometry(settings).size(), twin.size());
    // Out of the way before the click, so that the twin cannot lie between the pointer and the
    // program's own window.
    twin.hide();

    QVERIFY(XdoTool::click(settings, aboutCentre));
    const qulonglong aboutWindow = XdoTool::waitForWindow(saver.process.processId(),
                                                          QStringLiteral("^About"), 30000);
    // Stays empty if no About window comes, and the comparison after the program has ended then
    // fails.
    QString title;
    if (aboutWindow) {
        title = XdoTool::call({QStringLiteral("getwindowname"), QString::number(aboutWindow)});
        XdoTool::key(aboutWindow, QStringLiteral("Escape"));
        // The next key must reach Settings, not the About box still closing.
        QTRY_COMPARE_WITH_TIMEOUT(
            XdoTool::findWindow(saver.process.processId(), QStringLiteral("^About")), 0ull, 30000);
    }
    // Sent whether or not an About window came, so that the program gets the chance to end before
    // a failing check leaves this function.
    XdoTool::key(settings, QStringLiteral("Escape"));
    const bool ended = saver.process.waitForFinished(30000);
    QCOMPARE(title, QStringLiteral("About My"));
    QVERIFY(ended);
    // An exit code means something only once the process has finished, so this stands after the
    // check of ended.
    QCOMPARE(saver.process.exitCode(), 0);
}

void tst_QtDialogAbout::labelsSayWhatTheyShould_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("interaction");
    QTest::addColumn<bool>("opensExternally");
    // The expected flags are those of a fresh QLabel, so this row asks for Qt's default, whatever
    // it is, and not for a fixed number.
    QTest::newRow("author") << 0 << QStringLiteral("The Vantrel developers")
                            << int(QLabel().textInteractionFlags()) << false;
    // This row and the next have the same interaction flags; they differ in who handles the link.
    // Here the label opens it, while the contact line only signals it.
    QTest::newRow("publication") << 1 << publicationTitle << int(Qt::TextBrowserInteraction) << true;
    QTest::newRow("contact") << 2 << contactAddress << int(Qt::TextBrowserInteraction) << false;
}

void tst_QtDialogAbout::labelsSayWhatTheyShould()
{
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(int, interaction);
    QFETCH(bool, opensExternally);
    QtDialogAbout dialog;
    QLabel *line = label(dialog, row);
    QVERIFY(line);
    // A label's text may be markup, so it goes through a document that keeps what a reader sees:
    // of a link element around a title, only the title is left.
    QTextDocument document;
    document.setHtml(line->text());
    QCOMPARE(document.toPlainText(), shown);
    QCOMPARE(int(line->textInteractionFlags()), interaction);
    QCOMPARE(line->openExternalLinks(), opensExternally);
    // The author line is not selectable; both links are.
    QCOMPARE(bool(line->textInteractionFlags() & Qt::TextSelectableByMouse), row != 0);
}

void tst_QtDialogAbout::authorIsBold()
{
    QtDialogAbout dialog;
    QLabel *author = label(dialog, 0);
    QLabel *publication = label(dialog, 1);
    QVERIFY(author && publication);
    QCOMPARE(author->font().weight(), int(QFont::Bold));
    QVERIFY(!publication->font().bold());
    // Bold really reaches the screen: the same text drawn bold is wider than drawn plain.
    QFont plain = author->font();
    // Only the weight differs between the two fonts, so family and size cannot account for the
    // difference in width.
    plain.setWeight(QFont::Normal);
    QVERIFY(QFontMetrics(author->font()).horizontalAdvance(author->text())
            > QFontMetrics(plain).horizontalAdvance(author->text()));
    QCOMPARE(author->textFormat(), Qt::AutoText);
}

void tst_QtDialogAbout::linesAreCentred()
{
    QtDialogAbout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QGroupBox *box = dialog.findChild<QGroupBox *>();
    QVERIFY(box);
    // contentsRect() leaves out the frame and the title of the group box, which is the area the
    // layout has to centre the lines in.
    const int middle = box->contentsRect().center().x();
    for (int row = 0; row < 3; ++row) {
        QLabel *line = label(dialog, row);
        QVERIFY(line);
        // geometry() is relative to the parent, so the comparison with middle holds only for
        // direct children of the box.
        QCOMPARE(line->parentWidget(), box);
        // One pixel of play for whole-number centres: an area from 0 to 200 has its centre at 100,
        // while a label 100 wide placed at 50 ends at 149 and has its centre at 99.
        QVERIFY2(qAbs(line->geometry().center().x() - middle) <= 1, qPrintable(QString::number(row)));
        // itemAt() counts items in the order they were added, while label() goes by grid cell; the
        // two agree as long as the lines are added from top to bottom with nothing between them.
        QCOMPARE(box->layout()->itemAt(row)->alignment(), Qt::Alignment(Qt::AlignHCenter));
    }
}

void tst_QtDialogAbout::sizeIsFixed()
{
    QtDialogAbout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), dialog.layout()->totalSizeHint());
    // Equal minimum and maximum leave the user nothing to drag; the resize below shows that a call
    // from the program is held to the same size.
    QCOMPARE(dialog.minimumSize(), dialog.size());
    QCOMPARE(dialog.maximumSize(), dialog.size());
    const QSize before = dialog.size();
    dialog.resize(before * 2);
    QCOMPARE(dialog.size(), before);
}

void tst_QtDialogAbout::linkReachesDesktopOnlyForPublication_data()
{
    QTest::addColumn<bool>("byKeys"); // Tab onto the link and Return, else a click
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("activated");
    QTest::addColumn<QList<QUrl>>("opened");
    // No page beside this test program: the link leads to the copy the program carries,
    // written out into the user's data folder.
    const QString page = dataHome.path() + QStringLiteral("/Vantrel/sea/index.html");
    // A label that opens its links itself hands them to the desktop instead of signalling.
    for (const bool byKeys : {false, true}) {
        const QString way = byKeys ? QStringLiteral("Tab and Return, ") : QStringLiteral("click, ");
        // The two kinds of row mirror each other: here one address is opened and nothing is
        // signalled, for the contact one signal comes and nothing is opened. Both add up to the
        // single event the test waits for.
        QTest::newRow(qPrintable(way + "publication"))
            << byKeys << 1 << QStringList() << QList<QUrl>{QUrl::fromLocalFile(page)};
        QTest::newRow(qPrintable(way + "contact"))
            << byKeys << 2 << QStringList{contactAddress} << QList<QUrl>();
    }
}

void tst_QtDialogAbout::linkReachesDesktopOnlyForPublication()
{
    QFETCH(bool, byKeys);
    QFETCH(int, row);
    QFETCH(QStringList, activated);
    QFETCH(QList<QUrl>, opened);
    // Declared before the dialog, so it is in place before any input is sent and is destroyed
    // after the box.
    UrlCatcher desktop(everyScheme);
    QtDialogAbout dialog;
    QVERIFY(showActive(dialog));
    QLabel *line = label(dialog, row);
    QVERIFY(line);
    QSignalSpy activations(line, SIGNAL(linkActivated(QString)));
    if (byKeys) {
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // Starts the round from a known place, whichever widget got the focus when the box was
        // shown.
        ok->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ok));
        // Tab round the dialog until the label has the focus; every stop is a real key press.
        for (int presses = 0; presses < 10 && QApplication::focusWidget() != line; ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The loop gives up after ten presses, so this check catches a label that Tab does not
        // reach.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
        // The label has the focus; the next Tab moves onto its link, which Return activates.
        QTest::keyClick(line, Qt::Key_Tab);
        // With no link to move onto, the second Tab would have carried the focus on to the next
        // widget.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
        // QLabel selects the text of the link that the keyboard has reached, which makes the step
        // visible from outside.
        QVERIFY(line->hasSelectedText());
        QTest::keyClick(line, Qt::Key_Return);
    } else {
        // The whole text is the link; its middle is on it.
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, line->rect().center());
    }
    // Either way the input landed on a link: it was opened or it was signalled.
    QTRY_COMPARE(activations.count() + desktop.urls.size(), 1);
    // Leaves time for a second event, such as a link that is opened and also signalled, before the
    // lists are compared.
    QTest::qWait(200);
    QStringList seen;
    for (const QList<QVariant> &arguments : std::as_const(activations))
        seen << arguments.first().toString();
    QCOMPARE(seen, activated);
    QCOMPARE(desktop.urls, opened);
    // Return can also press a dialog's default button, so a box that is still open shows that the
    // key went to the link and no further.
    QVERIFY(dialog.isVisible());
}

void tst_QtDialogAbout::execEndsRejected_data()
{
    DialogEnding::addRows();
}

void tst_QtDialogAbout::execEndsRejected()
{
    QFETCH(bool, useOk);
    QtDialogAbout dialog;
    QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok);
    // Icons cannot be compared with each other, so both are drawn at 16 pixels and the images
    // compared.
    QCOMPARE(ok->icon().pixmap(16).toImage(),
             QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
    bool wasModal = false;
    bool gaveUp = false;
    bool ended = false;
    // exec() does not return until the box closes, so the steps are queued beforehand and run
    // inside its event loop.
    QTimer::singleShot(0, [&]() {
        const bool exposed = QTest::qWaitForWindowExposed(&dialog);
        wasModal = exposed && QApplication::activeModalWidget() == &dialog;
        ended = DialogEnding::end(dialog, ok, useOk);
        // Should neither close it, the test must still end (and fail below).
        QTimer::singleShot(60000, &dialog, [&]() {
            // reject() gives the same result as a proper ending, so without this flag a box that
            // had to be forced shut would pass.
            gaveUp = true;
            dialog.reject();
        });
    });
    dialog.setResult(QDialog::Accepted);
    const int result = dialog.exec();
    QVERIFY(wasModal);
    QVERIFY(ended);
    QVERIFY(!gaveUp);
    QCOMPARE(result, int(QDialog::Rejected));
}

void tst_QtDialogAbout::publicationPageShipsWithProgram()
{
    // The page sits next to the real program, where its About box points.
    const QDir page(QFileInfo(QStringLiteral(VANTREL_EXECUTABLE)).absolutePath()
                    + QStringLiteral("/doc/sea"));
    QFile index(page.filePath(QStringLiteral("index.html")));
    QVERIFY2(index.open(QIODevice::ReadOnly), qPrintable(index.fileName()));
    const QString html = QString::fromUtf8(index.readAll());
    QVERIFY(html.contains(QStringLiteral("<title>") + publicationTitle + QStringLiteral("</title>")));
    // The pattern takes what stands between the quotes of src, and only where src is the first
    // attribute of the tag. An image written in another form is not checked.
    QRegularExpressionMatchIterator images =
        QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\"")).globalMatch(html);
    int count = 0;
    while (images.hasNext()) {
        const QString name = images.next().captured(1);
        const QFileInfo image(page.filePath(name));
        QVERIFY2(image.isFile() && image.size() > 0, qPrintable(name));
        ++count;
    }
    // Without a lower limit, a page whose image tags no longer fit the pattern would pass with
    // nothing checked.
    QVERIFY(count >= 3);
}

QTEST_MAIN(tst_QtDialogAbout)
#include "tst_qtdialogabout.moc"
