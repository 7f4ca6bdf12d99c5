/*
 * Checks the settings dialog and its animated preview: the fixed size, the title bar, the icons,
 * the way it closes, the frame rate and the About box it opens. The two tests of the About box
 * share a helper that queues a look from inside the event loop, clicks the button and hands back a
 * record of what was seen while the click was held up. The tests judge that record only after the
 * box has closed, so a failing check does not leave a modal window behind. Tests of size, input or
 * frames first wait until the dialog is exposed.
 */
#include "DialogEnding.h"
#include "FramePace.h"
#include "QtDialogAbout.h"
#include "QtDialogSettings.h"
#include "QtVantrel.h"
#include "TitleBarFlags.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

class tst_QtDialogSettings : public QObject
{
    Q_OBJECT

private:
    // What happened while the About box that one click opened was on the screen.
    struct AboutVisit
    {
        // Becomes null by itself when the box is destroyed. It is null as well when no box was
        // ever seen, so the tests check modal first and only then read null as destroyed.
        QPointer<QDialog> about;
        // This and the values below start out as failures, so a visit that breaks off early cannot
        // pass for a good one.
        bool modal = false;
        bool parentIsSettings = false;
        int framesWhileOpen = 0;
    };
    static AboutVisit clickAboutAndClose(QtDialogSettings &dialog);
    static QPushButton *aboutButton(QtDialogSettings &dialog);
    static QPushButton *okButton(QtDialogSettings &dialog);

private slots:
    void sizeIsFixedAndFollowsPreviewHint();
    void titleBarHasNoButtons_data();
    void titleBarHasNoButtons();
    void buttonsCarryTheirIcons();
    void closesRejected_data();
    void closesRejected();
    void aboutIsModalWhilePreviewAnimates();
    void previewAtMostFortyFramesASecond();
    void everyAboutClickBuildsANewBox();
};

QPushButton *tst_QtDialogSettings::okButton(QtDialogSettings &dialog)
{
    QDialogButtonBox *box = dialog.findChild<QDialogButtonBox *>();
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

// Goes by role, not by text: the standard OK button has the accept role, so it is never taken for
// this one. Null when there is no button box or no action button in it.
QPushButton *tst_QtDialogSettings::aboutButton(QtDialogSettings &dialog)
{
    QDialogButtonBox *box = dialog.findChild<QDialogButtonBox *>();
    if (!box)
        return nullptr;
    for (QAbstractButton *button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::ActionRole)
            return qobject_cast<QPushButton *>(button);
    return nullptr;
}

tst_QtDialogSettings::AboutVisit tst_QtDialogSettings::clickAboutAndClose(QtDialogSettings &dialog)
{
    AboutVisit visit;
    QtVantrel *preview = dialog.findChild<QtVantrel *>();
    // exec() runs inside the click: look around from within its event loop, and always close
    // the box at the end so that the click returns.
    QTimer::singleShot(0, [&visit, &dialog, preview]() {
        // The timer may fire before the click has brought up the box, so this polls for up to ten
        // seconds. If nothing comes, the record keeps its failing values.
        if (!QTest::qWaitFor([]() { return QApplication::activeModalWidget() != nullptr; }, 10000))
            return;
        visit.about = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!visit.about)
            return;
        visit.modal = visit.about->isModal() && visit.about->windowModality() == Qt::ApplicationModal;
        visit.parentIsSettings = visit.about->parentWidget() == &dialog;
        // Counting starts with the box already open, so frames drawn earlier do not help the
        // result.
        QSignalSpy frames(preview, SIGNAL(frameSwapped()));
        // Enough frames, or give up and let the count tell.
        (void)QTest::qWaitFor([&frames]() { return frames.count() >= 5; }, 20000);
        visit.framesWhileOpen = frames.count();
        QTest::keyClick(visit.about.data(), Qt::Key_Escape);
    });
    // Held up inside the box's own event loop until Escape closes it; by the time it returns, the
    // queued steps have filled in the record.
    QTest::mouseClick(aboutButton(dialog), Qt::LeftButton);
    return visit;
}

void tst_QtDialogSettings::sizeIsFixedAndFollowsPreviewHint()
{
    QtDialogSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QtVantrel *preview = dialog.findChild<QtVantrel *>();
    QVERIFY(preview);
    QCOMPARE(preview->parentWidget(), dialog.findChild<QGroupBox *>());
    QCOMPARE(preview->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(preview->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    // The preview gets exactly its hint, and the dialog exactly what its layout asks for.
    QCOMPARE(preview->size(), preview->sizeHint());
    // The pixel size is certain only at 96 dots per inch, where 288 by 192 makes 3 by 2 inches. At
    // other densities the comparison with the hint has to do.
    if (preview->logicalDpiX() == 96 && preview->logicalDpiY() == 96)
        QCOMPARE(preview->size(), QSize(288, 192));
    QCOMPARE(dialog.size(), dialog.layout()->totalSizeHint());
    QCOMPARE(dialog.minimumSize(), dialog.size());
    QCOMPARE(dialog.maximumSize(), dialog.size());

    const QSize before = dialog.size();
    dialog.resize(before * 2);
    QCOMPARE(dialog.size(), before);
    // With its Expanding policy the preview would take up any extra room, so its size shows that
    // the refused resize did not reach the layout either.
    QCOMPARE(preview->size(), preview->sizeHint());
}

void tst_QtDialogSettings::titleBarHasNoButtons_data()
{
    TitleBarFlags::addRows();
}

void tst_QtDialogSettings::titleBarHasNoButtons()
{
    QFETCH(int, flag);
    QFETCH(bool, present);
    QtDialogSettings dialog;
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(bool(dialog.windowFlags() & Qt::WindowFlags(flag)), present);
    // Showing must not bring the buttons back.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // windowHandle() is null until the native window exists, so these flags can be read only after
    // showing. They are the ones of the native window, not the widget's own copy.
    QCOMPARE(bool(dialog.windowHandle()->flags() & Qt::WindowFlags(flag)), present);
}

void tst_QtDialogSettings::buttonsCarryTheirIcons()
{
    QtDialogSettings dialog;
    QPushButton *ok = okButton(dialog);
    QPushButton *about = aboutButton(dialog);
    QVERIFY(ok);
    QVERIFY(about);
    QCOMPARE(about->text(), QStringLiteral("About..."));
    const QSize size(16, 16);
    QCOMPARE(ok->icon().pixmap(size).toImage(),
             QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(size).toImage());
    QCOMPARE(about->icon().pixmap(size).toImage(),
             QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(size).toImage());
    // Two null icons give equal, empty images, so the comparison above would pass with no icon at
    // all.
    QVERIFY(!about->icon().isNull());
}

void tst_QtDialogSettings::closesRejected_data()
{
    DialogEnding::addRows();
}

void tst_QtDialogSettings::closesRejected()
{
    QFETCH(bool, useOk);
    QtDialogSettings dialog;
    // Rejected is 0, the result a new dialog starts with. Starting from Accepted proves that the
    // closing set it.
    dialog.setResult(QDialog::Accepted);
    QSignalSpy rejected(&dialog, SIGNAL(rejected()));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(DialogEnding::end(dialog, okButton(dialog), useOk));
    // The window may go away only after the input has been processed, so this waits instead of
    // looking once.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Exactly one, so a close that ran through two paths and signalled twice would fail.
    QCOMPARE(rejected.count(), 1);
}

void tst_QtDialogSettings::aboutIsModalWhilePreviewAnimates()
{
    QtDialogSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(aboutButton(dialog));

    const AboutVisit visit = clickAboutAndClose(dialog);
    // Comes first because a visit without a box also leaves a null pointer, which the later check
    // would take for a box properly destroyed.
    QVERIFY2(visit.modal, "no application-modal About box while the click ran");
    QVERIFY(visit.parentIsSettings);
    QVERIFY2(visit.framesWhileOpen >= 5, qPrintable(QString::number(visit.framesWhileOpen)));
    // The box is gone once the click has returned; the settings dialog stays.
    QVERIFY(visit.about.isNull());
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void tst_QtDialogSettings::previewAtMostFortyFramesASecond()
{
    // The preview is small, so its frames come cheap: the view's own timer is all that holds
    // them, whatever else the dialog repaints.
    QtDialogSettings dialog;
    QtVantrel *preview = dialog.findChild<QtVantrel *>();
    QVERIFY(preview);
    FramePace pace(preview);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Lets the animation get going, so that the measuring does not begin in the start-up of the
    // window.
    QVERIFY(pace.waitForFrames(3));
    // An empty text means the cap was kept; any other text says what went over it and becomes the
    // failure message.
    const QString over = pace.overCap(FramePace::sceneInterval, 2000);
    QVERIFY2(over.isEmpty(), qPrintable(over));
}

void tst_QtDialogSettings::everyAboutClickBuildsANewBox()
{
    QtDialogSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const AboutVisit first = clickAboutAndClose(dialog);
    QVERIFY(first.modal);
    QVERIFY(first.about.isNull());
    // findChildren() searches all levels, so a box that was only hidden and kept as a child would
    // still be counted here.
    QCOMPARE(dialog.findChildren<QtDialogAbout *>().size(), 0);

    // The first box no longer exists, so a box open during the second click is a new one.
    const AboutVisit second = clickAboutAndClose(dialog);
    QVERIFY(second.modal);
    QVERIFY(second.about.isNull());
    QCOMPARE(dialog.findChildren<QtDialogAbout *>().size(), 0);
}

QTEST_MAIN(tst_QtDialogSettings)
#include "tst_qtdialogsettings.moc"
