#include "HostedProgram.h"
#include "ScenePicture.h"
#include "XdoTool.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The program as an XScreenSaver module, started as the daemon or its settings program
// starts it, drawing into a window that this test owns as another X client.
class tst_QtModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void followsTheHost_data();
    void followsTheHost();
    void endsCleanly_data();
    void endsCleanly();
    void outlivesHidingAndInput();
    void coversTheRootWithoutAWindow();
    void commandLines_data();
    void commandLines();

private:
    void start(const QStringList &arguments, const QString &windowVariable = QString(),
               const QString &scale = QString(), const QString &platform = QString());
    // True once the bottom-right corner of `host` no longer shows the host's own colour.
    bool cornerDrawn(quint32 host, const QSize &size);

    QScopedPointer<HostedProgram> hosted;
    XcbClient *x = nullptr;
    QProcess *program = nullptr;
    QScopedPointer<QTemporaryDir> runtimeDir;
    // QT_LOGGING_RULES for the next start, none when empty.
    QString logging;
};

void tst_QtModule::initTestCase()
{
    QVERIFY2(XcbClient().isConnected(), "needs an X display");
}

void tst_QtModule::init()
{
    hosted.reset(new HostedProgram(QStringLiteral(VANTREL_EXECUTABLE)));
    x = &hosted->x;
    program = &hosted->process;
    QVERIFY(x->isConnected());
    runtimeDir.reset(new QTemporaryDir);
    logging.clear();
}

void tst_QtModule::cleanup()
{
    hosted.reset();
}

void tst_QtModule::start(const QStringList &arguments, const QString &windowVariable,
                         const QString &scale, const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    if (!windowVariable.isNull())
        env.insert(QStringLiteral("XSCREENSAVER_WINDOW"), windowVariable);
    if (!scale.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // A runtime directory of its own, so that Qt has nothing to say about a missing one.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir->path());
    if (!logging.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), logging);
    program->setProcessEnvironment(env);
    program->setArguments(arguments);
    program->start();
}

bool tst_QtModule::cornerDrawn(quint32 host, const QSize &size)
{
    // 32-bit pixels, rows of `size.width()`; the host itself is painted 0x203040.
    const QByteArray pixels = x->grab(host);
    if (pixels.size() != size.width() * size.height() * 4)
        return false;
    const quint32 *p = reinterpret_cast<const quint32 *>(pixels.constData());
    for (int y = size.height() - 8; y < size.height(); ++y) {
        for (int x = size.width() - 8; x < size.width(); ++x) {
            if ((p[y * size.width() + x] & 0xffffff) == 0x203040)
                return false;
        }
    }
    return true;
}

void tst_QtModule::followsTheHost_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("how");
    QTest::newRow("scale 1, variable in hex") << "1"
                                              << "variable hex";
    QTest::newRow("scale 1, --window-id in decimal") << "1"
                                                     << "switch decimal";
    QTest::newRow("scale 2, variable in decimal") << "2"
                                                  << "variable decimal";
    QTest::newRow("scale 2, -window-id in hex") << "2"
                                                << "switch hex";
    QTest::newRow("scale 1.5, variable in hex") << "1.5"
                                                << "variable hex";
}

void tst_QtModule::followsTheHost()
{
    QFETCH(QString, scale);
    QFETCH(QString, how);
    QSize size(400, 300);
    const quint32 host = hosted->makeHost(size);
    const QString id = how.endsWith(QLatin1String("hex"))
                           ? QStringLiteral("0x") + QString::number(host, 16)
                           : QString::number(host);
    if (how.startsWith(QLatin1String("variable")))
        start(QStringList() << QStringLiteral("--root"), id, scale);
    else
        start(QStringList() << QStringLiteral("-window-id") << id, QString(), scale);
    const quint32 view = hosted->windowIn(host);
    QVERIFY(view);
    QCOMPARE(x->parentOf(view), host);
    // Device pixels, whatever the scale: the whole host, and beyond it at most the rest of
    // a logical pixel where the host's size is no whole number of them.
    const auto covers = [&](const QSize &host) {
        const QRect drawn = x->geometryOf(view);
        return drawn.topLeft() == QPoint(0, 0) && drawn.width() >= host.width()
               && drawn.width() <= host.width() + 1 && drawn.height() >= host.height()
               && drawn.height() <= host.height() + 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(covers(size), 30000);
    if (scale != QLatin1String("1.5"))
        QCOMPARE(x->geometryOf(view), QRect(QPoint(0, 0), size));
    QTRY_VERIFY_WITH_TIMEOUT(cornerDrawn(host, size), 30000);

    for (const QSize next : {QSize(640, 480), QSize(200, 150), QSize(801, 451)}) {
        size = next;
        x->resize(host, size);
        QTRY_VERIFY_WITH_TIMEOUT(covers(size), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(cornerDrawn(host, size), 30000);
    }
    QCOMPARE(program->state(), QProcess::Running);
}

void tst_QtModule::endsCleanly_data()
{
    // A signal, or the destruction of the host or of its ancestor.
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("ancestor");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("host destroyed") << 0 << false;
    QTest::newRow("ancestor destroyed") << 0 << true;
}

void tst_QtModule::endsCleanly()
{
    QFETCH(int, signal);
    QFETCH(bool, ancestor);
    const QSize size(640, 360);
    const quint32 host = hosted->makeHost(size);
    start(QStringList() << QStringLiteral("--root"), QString::number(host));
    QVERIFY(hosted->windowIn(host));
    QTRY_VERIFY_WITH_TIMEOUT(cornerDrawn(host, size), 30000);

    QElapsedTimer clock;
    clock.start();
    if (signal)
        QCOMPARE(::kill(pid_t(program->processId()), signal), 0);
    else
        x->destroy(ancestor ? hosted->outer : host);
    // Neither the manual page nor the README promises a time for this end, so none is held
    // here: the figure is noted, and the ceiling only tells an end from a hang.
    QVERIFY(program->waitForFinished(30000));
    qInfo("ended %lld ms after %s", clock.elapsed(), QTest::currentDataTag());
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    // Not a word on the way out, from the program or from Qt.
    QCOMPARE(program->readAllStandardError(), QByteArray());
}

void tst_QtModule::outlivesHidingAndInput()
{
    const QSize size(320, 240);
    const quint32 host = hosted->makeHost(size);
    logging = HostedProgram::inputLogged;
    start(QStringList() << QStringLiteral("--root"), QString::number(host));
    const quint32 view = hosted->windowIn(host);
    QVERIFY(view);

    QString failure;
    QVERIFY2((failure = hosted->pointAtHost(size)).isEmpty(), qPrintable(failure));
    QCOMPARE(x->childUnderPointer(host), view);
    QCOMPARE(XdoTool::call({"windowfocus", "--sync", QString::number(view)}), QString());
    // Each until the window has been handed it; the moves from the middle, where
    // pointAtHost() left the pointer.
    const auto deliver = [&](const QStringList &command, const QByteArray &event) {
        return (failure = hosted->deliver(command, {event})).isEmpty();
    };
    QVERIFY2(deliver({"click", "1"}, HostedProgram::pressOf(Qt::LeftButton)), qPrintable(failure));
    QVERIFY2(deliver({"key", "Escape"}, HostedProgram::keyOf("Key_Escape")), qPrintable(failure));
    QVERIFY2(deliver({"key", "space"}, HostedProgram::keyOf("Key_Space")), qPrintable(failure));
    QPoint at(size.width() / 2, size.height() / 2);
    for (int i = 0; i < 20; ++i) {
        const QPoint step(i % 2 ? -3 : 4, 2);
        at += step;
        QVERIFY2(deliver({"mousemove_relative", "--sync", "--", QString::number(step.x()),
                          QString::number(step.y())},
                         HostedProgram::moveTo(at)),
                 qPrintable(failure));
    }
    QVERIFY(hosted->drawsOn(host));

    // The daemon hides its window before it ends the module; only the daemon ends it. The
    // server tells the program nothing of an ancestor's hiding (Qt's event log shows no
    // event), so there is nothing to wait for while hidden: shown again, it draws on.
    x->unmap(hosted->outer);
    QVERIFY(!x->isViewable(view));
    x->map(hosted->outer);
    QTRY_VERIFY_WITH_TIMEOUT(x->isViewable(view), HostedProgram::ceiling);
    QVERIFY(hosted->drawsOn(host));
    QCOMPARE(program->state(), QProcess::Running);
    QCOMPARE(x->parentOf(view), host);
}

void tst_QtModule::coversTheRootWithoutAWindow()
{
    // No window named: the view lies straight on the root window, over the whole screen.
    start(QStringList() << QStringLiteral("-root"));
    QVERIFY(program->waitForStarted(10000));
    const QRect screen = x->geometryOf(x->root());
    quint32 view = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (quint32 child : x->childrenOf(x->root())) {
                if (x->isViewable(child) && x->geometryOf(child) == screen)
                    view = child;
            }
            return view != 0;
        }(),
        20000);
    // Once it draws the scene it has settled, and still lies over the whole screen.
    QString problem;
    QTRY_VERIFY2_WITH_TIMEOUT((problem = ScenePicture::seaBands(ScenePicture::grabScreen())).isEmpty(),
                              qPrintable(problem), 30000);
    QCOMPARE(x->geometryOf(view), screen);
    QCOMPARE(program->state(), QProcess::Running);
    program->terminate();
    QVERIFY(program->waitForFinished(10000));
    QCOMPARE(program->exitCode(), 0);
}

void tst_QtModule::commandLines_data()
{
    // What is given (%1 stands for a live host's id in decimal, %2 in hex, %6 and %7 for that
    // id plus 2^32 in hex and in decimal), and how it ends: a view in the host (-1), or at once
    // with this exit code.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, when given
    const QStringList root{"--root"};
    QTest::newRow("variable, hex") << root << "%2" << -1 << QString();
    QTest::newRow("variable, decimal") << root << "%1" << -1 << QString();
    QTest::newRow("switch over a bad variable")
        << QStringList{"--root", "--window-id", "%2"} << "junk" << -1 << QString();
    QTest::newRow("variable, garbage") << root << "junk" << 2 << QString();
    QTest::newRow("variable, negative") << root << "-1" << 2 << QString();
    QTest::newRow("switch, garbage")
        << QStringList{"--window-id", "0xzz"} << QString() << 2 << QString();
    // Cut to 32 bits, these would name the live host.
    QTest::newRow("switch, beyond 32 bits, hex")
        << QStringList{"--window-id", "%6"} << QString() << 2 << QString();
    QTest::newRow("variable, beyond 32 bits, decimal") << root << "%7" << 2 << QString();
    QTest::newRow("switch, id missing")
        << QStringList{"--root", "--window-id"} << "%2" << 2 << QString();
    QTest::newRow("switch, zero") << QStringList{"-window-id", "0"} << QString() << 2 << QString();
    QTest::newRow("no such window") << QStringList{"--window-id", "%3"} << QString() << 1 << QString();
    QTest::newRow("a pixmap") << QStringList{"--window-id", "%4"} << QString() << 1 << QString();
    QTest::newRow("an InputOnly window")
        << QStringList{"--window-id", "%5"} << QString() << 1 << QString();
    // XScreenSaver's options, as its settings program writes them, and options it would not.
    QTest::newRow("--delay and --fps")
        << QStringList{"--root", "--delay", "100000", "--fps"} << "%1" << -1 << QString();
    QTest::newRow("one dash, then the window")
        << QStringList{"-root",   "-delay",   "0",     "-no-fps",    "-visual",
                       "default", "-install", "-mono", "-window-id", "%2"}
        << QString() << -1 << QString();
    QTest::newRow("unknown option") << QStringList{"--root", "--wireframe"} << "%1" << 2 << QString();
    QTest::newRow("delay missing") << QStringList{"--window-id", "%1", "--delay"} << QString() << 2
                                   << QString();
    QTest::newRow("delay negative") << QStringList{"--root", "--delay", "-1"} << "%1" << 2 << QString();
    QTest::newRow("delay of words") << QStringList{"--root", "-delay", "fast"} << "%1" << 2 << QString();
    // The host is an X window, whatever the session asks Qt for.
    QTest::newRow("Wayland asked for") << root << "%2" << -1 << "wayland";
    QTest::newRow("Wayland asked for, with --fps")
        << QStringList{"--window-id", "%1", "--fps"} << QString() << -1 << "wayland";
}

void tst_QtModule::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(int, exitCode);
    QFETCH(QString, platform);
    const quint32 host = hosted->makeHost(QSize(160, 120));
    const quint32 unused = x->unusedId();
    const quint32 pixmap = x->createPixmap(QSize(16, 16));
    const quint32 inputOnly = x->createInputOnlyWindow(x->root(), QRect(10, 10, 160, 120));
    x->map(inputOnly);
    const auto fill = [&](QString text) {
        return text.replace("%1", QString::number(host))
            .replace("%2", "0x" + QString::number(host, 16))
            .replace("%3", QString::number(unused))
            .replace("%4", QString::number(pixmap))
            .replace("%5", QString::number(inputOnly))
            .replace("%6", "0x" + QString::number(quint64(host) + (quint64(1) << 32), 16))
            .replace("%7", QString::number(quint64(host) + (quint64(1) << 32)));
    };
    for (QString &argument : arguments)
        argument = fill(argument);
    start(arguments, variable.isNull() ? QString() : fill(variable), QString(), platform);
    if (exitCode < 0) {
        QVERIFY(hosted->windowIn(host));
        program->terminate();
        QVERIFY(program->waitForFinished(10000));
        QCOMPARE(program->exitCode(), 0);
        return;
    }
    QVERIFY(program->waitForFinished(10000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), exitCode);
    QVERIFY(x->childrenOf(host).isEmpty());
    QVERIFY(x->childrenOf(inputOnly).isEmpty());
    // One line of ours says what is wrong (a usage text may follow it).
    const QString said = QString::fromLocal8Bit(program->readAllStandardError());
    QVERIFY2(said.startsWith(QLatin1String("vantrel: ")), qPrintable(said));
}

QTEST_MAIN(tst_QtModule)
#include "tst_qtmodule.moc"
