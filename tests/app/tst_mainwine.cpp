// Vantrel.scr, the program cross-built for Windows, run by 64-bit wine with its X11 driver on
// the test display and driven the way the system drives a screen saver: full screen with real
// input, the settings dialog, and the preview inside a host window of another Windows program.
// The cross build (scripts/windows.sh) is named by VANTREL_WINDOWS_BUILD.
#include "ChildProgram.h"
#include "Qt2.h"
#include "ScenePicture.h"
#include "WineSession.h"
#include "XdoTool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <utility>

class tst_MainWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void fullScreen_data();
    void fullScreen();
    void configuration_data();
    void configuration();
    void preview_data();
    void preview();
    void handleThatNamesNoWindow_data();
    void handleThatNamesNoWindow();
    void missingHandle();

private:
    QProcess *startProgram(const QStringList &arguments);
    QString flag();

    QString buildDir;
    QScopedPointer<WineSession> session;
    QList<QProcess *> processes;
};

namespace {

enum Ending { Click, Key, Movement };
enum HostLoss { HideHost, HideOuter, DestroyHost, DestroyOuter };

} // namespace

// The Windows host program (vantrel-winhost): an outer window with the host as its child.
class WinHost : public ChildProgram
{
public:
    WinHost(const WineSession &session, const QString &program)
        : ChildProgram(session.wine)
        , session(session)
        , program(program)
    {
    }
    ~WinHost() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.write("quit\n");
            process.waitForFinished(10000);
        }
    }

    bool start(const QSize &size)
    {
        ChildProgram::start(
            {program, "host", QString::number(size.width()), QString::number(size.height())},
            session.environment);
        const QStringList words = readLine(60000).split(' ');
        if (words.size() != 3)
            return false;
        handle = words[0];
        client = QRect(words[1].toInt(), words[2].toInt(), size.width(), size.height());
        return true;
    }

    // The host's children as "OWN WxH+X+Y VISIBLE".
    QStringList children()
    {
        process.write("children\n");
        QStringList lines;
        for (QString line = readLine(); !line.isNull() && line != "end"; line = readLine())
            lines << line;
        return lines;
    }

    QString command(const QString &line)
    {
        process.write(line.toLocal8Bit() + '\n');
        return readLine();
    }

    const WineSession &session;
    const QString program;
    QString handle;
    QRect client;
};

QProcess *tst_MainWine::startProgram(const QStringList &arguments)
{
    QProcess *program = session->startProgram(buildDir + "/app/Vantrel.scr", arguments);
    processes << program;
    return program;
}

// The system's screen-saver-running flag, as another Windows program reads it.
QString tst_MainWine::flag()
{
    QString said;
    session->run(buildDir + "/tests/app/vantrel-winhost.exe", {"running"}, &said, 60000);
    return said.trimmed();
}

void tst_MainWine::initTestCase()
{
    buildDir = qEnvironmentVariable("VANTREL_WINDOWS_BUILD");
    if (buildDir.isEmpty())
        QSKIP(
            "VANTREL_WINDOWS_BUILD names no 64-bit Windows build (scripts/windows.sh test builds one)");
    QVERIFY2(QFile::exists(buildDir + "/app/Vantrel.scr"), qPrintable(buildDir));
    QVERIFY2(QFile::exists(buildDir + "/tests/app/vantrel-winhost.exe"), qPrintable(buildDir));
    QVERIFY(XdoTool::available());
    // A prefix of our own in the build tree; its server keeps the screen-saver-running flag.
    session.reset(new WineSession(QStringLiteral(VANTREL_WINE_PREFIX)));
    QVERIFY2(session->start(), qPrintable(session->error()));
}

void tst_MainWine::cleanupTestCase()
{
    // Ends our prefix's server and whatever still runs in it, nothing else.
    session.reset();
}

void tst_MainWine::cleanup()
{
    for (QProcess *program : std::as_const(processes)) {
        if (program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(10000);
        }
        delete program;
    }
    processes.clear();
}

void tst_MainWine::fullScreen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ending");
    QTest::newRow("/s, click") << QStringList{"/s"} << int(Click);
    QTest::newRow("/S, key") << QStringList{"/S"} << int(Key);
    QTest::newRow("/s extra, movement") << QStringList{"/s", "extra"} << int(Movement);
}

void tst_MainWine::fullScreen()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, ending);
    QCOMPARE(flag(), QString("0"));
    QProcess *program = startProgram(arguments);
    QVERIFY(program->waitForStarted(30000));

    // The sea covers the screen, its bands where the scene puts them, and it moves.
    QString wrong = "nothing shown";
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && program->state() == QProcess::Running) {
        wrong = ScenePicture::seaBands(ScenePicture::grabScreen());
        if (wrong.isEmpty())
            break;
        QTest::qWait(200);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QImage first = ScenePicture::grabScreen();
    QTRY_VERIFY_WITH_TIMEOUT(ScenePicture::grabScreen() != first, 30000);
    QCOMPARE(flag(), QString("1"));
    QCOMPARE(program->state(), QProcess::Running);

    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    const QString x = QString::number(centre.x());
    const QString y = QString::number(centre.y());
    switch (ending) {
    case Click:
        XdoTool::run({"mousemove", x, y, "click", "1"});
        break;
    case Key:
        XdoTool::run({"mousemove", x, y, "key", "space"});
        break;
    case Movement: {
        // Windows folds the moves that queue up while a frame is drawn into one, so the
        // pointer keeps moving, a step at a time, until the program has counted enough.
        QDeadlineTimer deadline(120000);
        for (int i = 0; program->state() == QProcess::Running && !deadline.hasExpired(); ++i) {
            XdoTool::run({"mousemove", QString::number(centre.x() + (i % 2 ? 9 : -9)), y});
            program->waitForFinished(300);
        }
        break;
    }
    }
    QVERIFY(program->state() == QProcess::NotRunning || program->waitForFinished(30000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(flag(), QString("0"));
}

void tst_MainWine::configuration_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList();
    QTest::newRow("/c") << QStringList{"/c"};
    QTest::newRow("/C:1234") << QStringList{"/C:1234"};
}

void tst_MainWine::configuration()
{
    QFETCH(QStringList, arguments);
    QProcess *program = startProgram(arguments);
    QVERIFY(program->waitForStarted(30000));
    const qulonglong dialog = XdoTool::waitForWindow(program->processId(), "^Settings$", 120000);
    QVERIFY2(dialog, "no settings dialog");

    // The live preview: the orange glow of the sea in the dialog, changing while it is open.
    const QRect area = XdoTool::geometry(dialog);
    QVERIFY(!area.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(ScenePicture::glowPixels(ScenePicture::grabScreen(area)) > area.width(),
                             60000);
    const QImage before = ScenePicture::grabScreen(area);
    QTRY_VERIFY_WITH_TIMEOUT(ScenePicture::grabScreen(area) != before, 30000);

    // OK has the focus; the next button is About.
    QVERIFY(XdoTool::key(dialog, "Tab"));
    QVERIFY(XdoTool::key(dialog, "space"));
    const qulonglong about = XdoTool::waitForWindow(program->processId(), "^About ", 60000);
    QVERIFY2(about, "no About box");
    QVERIFY(XdoTool::key(about, "Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(XdoTool::findWindow(program->processId(), "^About "), 0ull, 30000);
    QCOMPARE(program->state(), QProcess::Running);

    QVERIFY(XdoTool::key(dialog, "Escape"));
    QVERIFY(program->waitForFinished(30000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void tst_MainWine::preview_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("loss");
    QTest::newRow("152x112, host hidden") << QSize(152, 112) << int(HideHost);
    QTest::newRow("320x240, outer window hidden") << QSize(320, 240) << int(HideOuter);
    QTest::newRow("200x150, host destroyed") << QSize(200, 150) << int(DestroyHost);
    QTest::newRow("400x300, outer window destroyed") << QSize(400, 300) << int(DestroyOuter);
}

void tst_MainWine::preview()
{
    QFETCH(QSize, size);
    QFETCH(int, loss);
    WinHost host(*session, buildDir + "/tests/app/vantrel-winhost.exe");
    QVERIFY(host.start(size));
    QTRY_COMPARE_WITH_TIMEOUT(ScenePicture::pixelsOf(ScenePicture::grabScreen(host.client), 0xff00ff),
                              size.width() * size.height(), 30000);

    QProcess *program = startProgram({"/p", host.handle});
    QVERIFY(program->waitForStarted(30000));
    // One child of another process, in the client area's corner at its size, shown.
    const QString expected = QString("0 %1x%2+0+0 1").arg(size.width()).arg(size.height());
    QTRY_COMPARE_WITH_TIMEOUT(host.children(), QStringList{expected}, 120000);
    // Wine 8 cannot show it: OpenGL in a child window of another process's window is drawn
    // off the screen (wine parks the drawable under a 1x1 window of its own), so the host's
    // magenta stays. On Windows, and for the same code on X11 (tst_qt2preview), it shows.
    // What wine does show: the preview stays there, a child at the host's size, running.
    QTest::qWait(Qt2::hostCheckInterval * 3 / 2);
    QCOMPARE(host.children(), QStringList{expected});
    QCOMPARE(program->state(), QProcess::Running);

    const QString command = QStringList{"hide host", "hide outer", "destroy host", "destroy outer"}.at(
        loss);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(host.command(command), QString("ok"));
    QVERIFY(program->waitForFinished(30000));
    qInfo("the preview ended %lld ms after \"%s\"", clock.elapsed(), qPrintable(command));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void tst_MainWine::handleThatNamesNoWindow_data()
{
    QTest::addColumn<QString>("handle");
    QTest::newRow("0") << "0";
    QTest::newRow("12ab") << "12ab";
    QTest::newRow("4294967295") << "4294967295";
    QTest::newRow("a destroyed window") << QString();
}

void tst_MainWine::handleThatNamesNoWindow()
{
    QFETCH(QString, handle);
    if (handle.isEmpty()) {
        WinHost host(*session, buildDir + "/tests/app/vantrel-winhost.exe");
        QVERIFY(host.start(QSize(100, 100)));
        QCOMPARE(host.command("destroy outer"), QString("ok"));
        handle = host.handle;
    }
    QProcess *program = startProgram({"/p", handle});
    QVERIFY(program->waitForStarted(30000));
    // It shows on its own until its first look at the host, then ends as a preview does.
    QVERIFY(program->waitForFinished(120000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void tst_MainWine::missingHandle()
{
    QProcess *program = startProgram({"/p"});
    QVERIFY(program->waitForStarted(30000));
    QVERIFY(program->waitForFinished(120000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 2);
    const QString said = QString::fromLocal8Bit(program->readAllStandardError());
    QVERIFY2(said.contains("vantrel: /p needs the handle of the window to draw in"), qPrintable(said));
}

QTEST_MAIN(tst_MainWine)
#include "tst_mainwine.moc"
