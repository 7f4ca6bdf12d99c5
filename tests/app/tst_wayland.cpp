// The real program on Wayland, in a headless sway of the test's own: full-screen mode on two
// outputs, ended by real keys, clicks and pointer movement through the seat; the compositor
// ending under it; the settings dialog with its preview.
#include "ChildProgram.h"
#include "QtDialogSettings.h"
#include "ScenePicture.h"
#include "SwaySession.h"
#include "WaylandKeyboard.h"
#include "WaylandPointer.h"
#include "WaylandProtocolLog.h"

#include <QtTest>
#include <QDialogButtonBox>
#include <QJsonObject>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullScreen_data();
    void fullScreen();
    void compositorLost();
    void noCompositor_data();
    void noCompositor();
    void settingsDialog_data();
    void settingsDialog();
};

namespace {

enum Ending { Click, Key, Movement, Escape, Return, About };

const int ceiling = 60000;

// The real program on the session's compositor, its protocol log and its own messages kept
// apart from this test's output.
struct Saver : ChildProgram
{
    Saver()
        : ChildProgram(QStringLiteral(VANTREL_EXECUTABLE))
    {
        keepErrors(false);
    }
    // The session's client environment, with the protocol log unless `logged` is false.
    static QProcessEnvironment environment(const SwaySession &sway, bool logged = true)
    {
        QProcessEnvironment env = sway.clientEnvironment();
        if (logged)
            env.insert(WaylandProtocolLog::environment());
        return env;
    }
    void start(const QProcessEnvironment &env, const QStringList &arguments)
    {
        process.setWorkingDirectory(scratch.path());
        process.setProcessEnvironment(env);
        process.setArguments(arguments);
        process.start();
    }
    int events(const char *interface, const char *event) const
    {
        return WaylandProtocolLog::events(errors(), interface, event);
    }
    // Where input stands, for a failure's message: the seat's devices, and the program's
    // input objects, what they got and whether it still runs.
    QString inputState(const SwaySession &sway) const
    {
        static const QRegularExpression input("^.*(wl_seat|wl_keyboard|wl_pointer)[@#].*$",
                                              QRegularExpression::MultilineOption);
        QStringList lines;
        for (auto it = input.globalMatch(QString::fromUtf8(errors())); it.hasNext();)
            lines << it.next().captured(0);
        return QString("the seat has [%1]; the program %2; its input: %3")
            .arg(sway.inputDevices().join(", "),
                 process.state() == QProcess::Running ? QStringLiteral("runs")
                                                      : QStringLiteral("has ended"),
                 lines.join('\n'));
    }
    // What it said itself, a line each, but for the note Qt 6.8's Wayland plugin makes when
    // sway 1.10 first configures a full-screen window with no size (the compositor's to
    // choose later; the window takes its output's size as it should).
    QStringList lines() const
    {
        QStringList lines;
        for (const QString &line : WaylandProtocolLog::otherLines(errors()))
            if (!line.startsWith("qt.qpa.wayland: Configure event with maximized or fullscreen "
                                 "state contains invalid "))
                lines << line;
        return lines;
    }
    QString said() const { return lines().join('\n'); }
    bool ended() { return process.state() == QProcess::NotRunning || process.waitForFinished(30000); }
    // Nothing that the program writes lands in the tree.
    QTemporaryDir scratch;
};

// The process's full-screen windows as "OUTPUT WIDTHxHEIGHT+X+Y", sorted; other windows
// count as "OUTPUT not full screen".
QStringList fullScreenWindows(const SwaySession &sway, qint64 pid)
{
    QStringList found;
    for (const QJsonObject &window : sway.windowsOf(pid)) {
        const QRect r = SwaySession::contentRect(window);
        found
            << window.value("output").toString()
                   + (window.value("fullscreen_mode").toInt() == 1
                          ? QString(" %1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y())
                          : QString(" not full screen"));
    }
    found.sort();
    return found;
}

QStringList coveredOutputs(const SwaySession &sway)
{
    QStringList expected;
    for (int i = 0; i < sway.outputNames.size(); ++i) {
        const QRect r = sway.outputRects.at(i);
        expected << sway.outputNames.at(i)
                        + QString(" %1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    }
    expected.sort();
    return expected;
}

// Pixels of no colour (black, grey, white: the compositor's arrow) in the part of `picture`
// that a pointer at `at` would cover. The scene has none where the sky glows orange.
int greyPixels(const QImage &picture, const QPoint &at)
{
    int n = 0;
    for (int y = at.y(); y < at.y() + 20 && y < picture.height(); ++y) {
        for (int x = at.x(); x < at.x() + 16 && x < picture.width(); ++x) {
            const QColor c(picture.pixel(x, y));
            n += qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue()))
                 < 24;
        }
    }
    return n;
}

// `text` typed on a new keyboard once the program has it: once its seat has made a keyboard
// of its own for the new device and that keyboard has entered a window of the program.
bool typeWhenSeen(const SwaySession &sway, const Saver &saver, const QByteArray &text)
{
    // The program's keyboard for the new device is made after this point of its log.
    const auto from = saver.errors().size();
    WaylandKeyboard keyboard;
    if (!keyboard.start(sway))
        return false;
    const QDeadlineTimer deadline(ceiling);
    while (keyboard.waiting() && saver.process.state() == QProcess::Running && !deadline.hasExpired()) {
        QString made;
        const QByteArray since = WaylandProtocolLog::fromNewest(saver.errors().mid(from), "wl_keyboard",
                                                                &made);
        if (!made.isEmpty() && WaylandProtocolLog::events(since, made, "enter") > 0)
            return keyboard.type(text);
        QTest::qWait(20);
    }
    qWarning().noquote() << "no key typed:" << (keyboard.waiting() ? "" : "wtype ended;")
                         << saver.inputState(sway);
    return false;
}

// The titles of the process's windows, sorted.
QStringList windowTitles(const SwaySession &sway, qint64 pid)
{
    QStringList titles;
    for (const QJsonObject &window : sway.windowsOf(pid))
        titles << window.value("name").toString();
    titles.sort();
    return titles;
}

// The content of the process's only window when that is the settings dialog, else null.
QRect settingsWindow(const SwaySession &sway, qint64 pid)
{
    const QVector<QJsonObject> windows = sway.windowsOf(pid);
    if (windows.size() != 1 || windows.first().value("name").toString() != QLatin1String("Settings"))
        return QRect();
    return SwaySession::contentRect(windows.first());
}

} // namespace

void tst_Wayland::initTestCase()
{
    const QStringList missing = SwaySession::missingPrograms();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(", ") + " not installed (scripts/packages.txt)"));
}

void tst_Wayland::fullScreen_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<bool>("platformNamed"); // false: no QT_QPA_PLATFORM, no DISPLAY either
    QTest::newRow("key") << int(Key) << true;
    QTest::newRow("click") << int(Click) << true;
    QTest::newRow("movement") << int(Movement) << true;
    QTest::newRow("key, the platform left to the program") << int(Key) << false;
}

void tst_Wayland::fullScreen()
{
    QFETCH(int, ending);
    QFETCH(bool, platformNamed);
    SwaySession sway;
    QVERIFY(sway.start({QSize(800, 600), QSize(640, 480)}));
    QProcessEnvironment env = Saver::environment(sway);
    if (!platformNamed)
        env.remove("QT_QPA_PLATFORM");
    Saver saver;
    saver.start(env, {"/s"});
    QVERIFY(saver.process.waitForStarted());
    const qint64 pid = saver.process.processId();

    // One window on each output, full screen, covering it.
    QTRY_COMPARE_WITH_TIMEOUT(fullScreenWindows(sway, pid), coveredOutputs(sway), ceiling);
    // Each output shows the sea.
    for (const QString &output : sway.outputNames) {
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = ScenePicture::seaBands(sway.grab(output))).isEmpty(),
                                  qPrintable(output + ": " + wrong), ceiling);
    }
    QCOMPARE(saver.process.state(), QProcess::Running);

    WaylandPointer pointer;
    if (ending == Key) {
        QVERIFY(typeWhenSeen(sway, saver, " "));
    } else {
        QVERIFY(pointer.start(sway));
        // Sway puts the new pointer over a window of the program at once.
        QTRY_VERIFY2_WITH_TIMEOUT(saver.events("wl_pointer", "enter") > 0,
                                  qPrintable(saver.inputState(sway)), ceiling);
        if (ending == Click) {
            // Over the orange glow of the first output, where the scene has no grey pixel
            // before the pointer comes: none there with it either.
            const QRect first = sway.outputRects.first();
            const QPoint glow(first.width() * 3 / 4, first.height() * 52 / 100);
            QCOMPARE(greyPixels(sway.grab(sway.outputNames.first(), true), glow), 0);
            QVERIFY(pointer.moveTo(first.topLeft() + glow));
            QTRY_VERIFY_WITH_TIMEOUT(saver.events("wl_pointer", "motion") > 0, ceiling);
            QCOMPARE(greyPixels(sway.grab(sway.outputNames.first(), true), glow), 0);
            QVERIFY(pointer.click());
        } else {
            // Each move waits until the program has received the one before: the count is
            // the program's, not the test's.
            for (int move = 1; move <= 12; ++move) {
                QCOMPARE(saver.process.state(), QProcess::Running);
                QVERIFY(pointer.moveBy(7, 3));
                QTRY_COMPARE_WITH_TIMEOUT(saver.events("wl_pointer", "motion"), move, ceiling);
                if (move == 11) {
                    // Eleven moves are absorbed: both windows stay.
                    QCOMPARE(fullScreenWindows(sway, pid), coveredOutputs(sway));
                    QCOMPARE(saver.process.state(), QProcess::Running);
                }
            }
        }
    }
    QVERIFY2(saver.ended(), qPrintable(saver.said()));
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.process.exitCode(), 0);
    // Nothing said: in particular nothing about what Wayland does not offer.
    QCOMPARE(saver.said(), QString());
}

void tst_Wayland::compositorLost()
{
    SwaySession sway;
    QVERIFY(sway.start({QSize(800, 600), QSize(640, 480)}));
    Saver saver;
    saver.start(Saver::environment(sway, false), {"/s"});
    QVERIFY(saver.process.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(fullScreenWindows(sway, saver.process.processId()), coveredOutputs(sway),
                              ceiling);
    sway.kill();
    QVERIFY2(saver.ended(), "the program outlived its compositor");
    const QStringList lines = saver.lines();
    QVERIFY2(saver.process.exitStatus() == QProcess::NormalExit, qPrintable(lines.join('\n')));
    QCOMPARE(saver.process.exitCode(), 1);
    QVERIFY2(lines.size() == 1 && lines.first().contains("Wayland"), qPrintable(lines.join('\n')));
}

void tst_Wayland::noCompositor_data()
{
    QTest::addColumn<bool>("platformNamed");
    QTest::newRow("QT_QPA_PLATFORM=wayland") << true;
    QTest::newRow("the platform left to the program") << false;
}

void tst_Wayland::noCompositor()
{
    QFETCH(bool, platformNamed);
    // A socket that nobody listens on, in a runtime directory of the test's own.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("WAYLAND_DISPLAY", "wayland-gone");
    if (platformNamed)
        env.insert("QT_QPA_PLATFORM", "wayland");
    else
        env.remove("QT_QPA_PLATFORM");
    Saver saver;
    saver.start(env, {"/s"});
    QVERIFY(saver.ended());
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.process.exitCode(), 1);
    const QStringList lines = WaylandProtocolLog::otherLines(saver.errors());
    QVERIFY2(lines.size() == 1 && lines.first().startsWith("vantrel: ")
                 && lines.first().contains("\"wayland-gone\""),
             qPrintable(lines.join('\n')));
}

void tst_Wayland::settingsDialog_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ending");
    QTest::newRow("nothing, OK clicked") << QStringList() << int(Click);
    QTest::newRow("/c, Return") << QStringList{"/c"} << int(Return);
    QTest::newRow("/c, Escape") << QStringList{"/c"} << int(Escape);
    QTest::newRow("/c, About... clicked, Escape twice") << QStringList{"/c"} << int(About);
}

void tst_Wayland::settingsDialog()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, ending);
    SwaySession sway;
    QVERIFY(sway.start({QSize(1024, 768)}));
    // The same dialog built here, on the test's own display, tells where its parts lie.
    QtDialogSettings twin;
    twin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&twin));
    const QOpenGLWidget *view = twin.findChild<QOpenGLWidget *>();
    QVERIFY(view);
    const QRect preview(view->mapTo(&twin, QPoint(0, 0)), view->size());
    QPushButton *ok = twin.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    const QPoint okCentre = ok->mapTo(&twin, ok->rect().center());
    QPushButton *about = nullptr;
    for (QPushButton *button : twin.findChildren<QPushButton *>())
        if (button->text() == QLatin1String("About..."))
            about = button;
    QVERIFY(about);
    const QPoint aboutCentre = about->mapTo(&twin, about->rect().center());
    const QSize size = twin.size();
    twin.hide();
    // Laid out alike: text as large as here (the compositor's outputs have no size in
    // millimetres, which Qt counts as 96 dots per inch).
    QProcessEnvironment env = Saver::environment(sway);
    env.insert("QT_FONT_DPI", QString::number(twin.logicalDpiY()));
    Saver saver;
    saver.start(env, arguments);
    QVERIFY(saver.process.waitForStarted());

    QRect dialog;
    QTRY_VERIFY_WITH_TIMEOUT(!(dialog = settingsWindow(sway, saver.process.processId())).isNull(),
                             ceiling);
    QCOMPARE(dialog.size(), size);
    // The preview draws the sea. Where the dialog lies is read with each picture: sway may
    // list it before it has put its title bar on, which moves it down.
    const auto previewBands = [&] {
        const QImage screen = sway.grab(sway.outputNames.first());
        dialog = settingsWindow(sway, saver.process.processId());
        return ScenePicture::seaBands(screen.copy(preview.translated(dialog.topLeft())));
    };
    QString wrong;
    QTRY_VERIFY2_WITH_TIMEOUT((wrong = previewBands()).isEmpty(), qPrintable(wrong), ceiling);
    QCOMPARE(saver.process.state(), QProcess::Running);

    WaylandPointer pointer;
    if (ending == Click || ending == About) {
        QVERIFY(pointer.start(sway));
        QVERIFY(pointer.moveTo(dialog.topLeft() + (ending == Click ? okCentre : aboutCentre)));
        QTRY_VERIFY2_WITH_TIMEOUT(saver.events("wl_pointer", "enter") > 0,
                                  qPrintable(saver.inputState(sway)), ceiling);
        QVERIFY(pointer.click());
    }
    const qint64 pid = saver.process.processId();
    if (ending == About) {
        // The About box comes over the dialog; Escape there closes it alone.
        QTRY_COMPARE_WITH_TIMEOUT(windowTitles(sway, pid).size(), 2, ceiling);
        QVERIFY2(windowTitles(sway, pid).first().startsWith("About "),
                 qPrintable(windowTitles(sway, pid).join(", ")));
        QVERIFY(typeWhenSeen(sway, saver, "\x1b"));
        QTRY_COMPARE_WITH_TIMEOUT(windowTitles(sway, pid), QStringList{"Settings"}, ceiling);
        QCOMPARE(saver.process.state(), QProcess::Running);
    }
    if (ending != Click)
        QVERIFY(typeWhenSeen(sway, saver, ending == Return ? "\n" : "\x1b"));
    QVERIFY2(saver.ended(), "closing the dialog did not end the program");
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.process.exitCode(), 0);
    // Nothing said, but for the note Qt's Wayland plugin makes as the About box closes: the
    // keyboard's leave names a surface that Qt no longer counts as focused.
    QStringList said = saver.lines();
    if (ending == About)
        said.removeAll("qt.qpa.wayland: Ignoring unexpected wl_keyboard.leave event. wl_surface "
                       "argument does not match the current focus This is most likely a "
                       "compositor bug");
    QCOMPARE(said, QStringList());
}

QTEST_MAIN(tst_Wayland)
#include "tst_wayland.moc"
