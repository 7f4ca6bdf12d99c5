#include "HostedProgram.h"
#include "Qt2.h"
#include "XdoTool.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The program in preview mode, started as the host program would start it, drawing into a
// window that this test owns as another X client.
class tst_Qt2Preview : public QObject
{
    Q_OBJECT

public:
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void becomesAChildCoveringTheHost_data();
    void becomesAChildCoveringTheHost();
    void keepsAnimatingWhileTheHostIsVisible();
    void endsWhenTheHostIsGone_data();
    void endsWhenTheHostIsGone();
    void keepsTheFirstSize();
    void ignoresInput_data();
    void ignoresInput();
    void handleThatNamesNoWindow_data();
    void handleThatNamesNoWindow();
    void hostThatTakesNoDrawing();
    void missingHandle_data();
    void missingHandle();

private:
    // Starts `vantrel /p host` and waits until its window sits viewable inside the host.
    // `platform`, when given, is what the session asks Qt for in QT_QPA_PLATFORM.
    quint32 startPreview(quint32 host, const QString &scale = QString(),
                         const QString &platform = QString());

    QScopedPointer<HostedProgram> hosted;
    XcbClient *x = nullptr;
    QProcess *program = nullptr;
};

namespace {
// What the program notes at each look at a host it finds visible, with the logging that
// startPreview() switches on.
const QByteArray lookedVisible("host visible");
// How long any wait here may last: each waits for an event or a state, and one that meets
// this ceiling waited for what never came.
constexpr int ceiling = HostedProgram::ceiling;
// The host that input goes to.
const QSize inputHost(320, 240);
} // namespace

void tst_Qt2Preview::initTestCase()
{
    QVERIFY2(XcbClient().isConnected(), "needs an X display");
}

void tst_Qt2Preview::init()
{
    hosted.reset(new HostedProgram(QStringLiteral(VANTREL_EXECUTABLE)));
    x = &hosted->x;
    program = &hosted->process;
    QVERIFY(x->isConnected());
}

void tst_Qt2Preview::cleanup()
{
    hosted.reset();
}

quint32 tst_Qt2Preview::startPreview(quint32 host, const QString &scale, const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!scale.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Its looks at the host, and the input that the toolkit hands to its window.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               "vantrel.preview.debug=true;" + HostedProgram::inputLogged);
    program->setProcessEnvironment(env);
    program->setArguments(QStringList() << QStringLiteral("/p") << QString::number(host));
    program->start();
    return hosted->windowIn(host);
}

void tst_Qt2Preview::becomesAChildCoveringTheHost_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("platform");
    QTest::newRow("152x112") << QSize(152, 112) << QString() << QString();
    QTest::newRow("400x300") << QSize(400, 300) << QString() << QString();
    // The host's size is in device pixels, whatever Qt's scale factor.
    QTest::newRow("400x300 at scale 2") << QSize(400, 300) << "2" << QString();
    QTest::newRow("1280x720 at scale 2") << QSize(1280, 720) << "2" << QString();
    QTest::newRow("400x300 at scale 1") << QSize(400, 300) << "1" << QString();
    QTest::newRow("300x240 at scale 1.5") << QSize(300, 240) << "1.5" << QString();
    // The host is an X window, whatever the session asks Qt for.
    QTest::newRow("400x300, Wayland asked for") << QSize(400, 300) << QString() << "wayland";
}

void tst_Qt2Preview::becomesAChildCoveringTheHost()
{
    QFETCH(QSize, size);
    QFETCH(QString, scale);
    QFETCH(QString, platform);
    const quint32 host = hosted->makeHost(size);
    const quint32 preview = startPreview(host, scale, platform);
    QVERIFY(preview);
    QCOMPARE(x->parentOf(preview), host);
    QCOMPARE(x->geometryOf(preview), QRect(QPoint(0, 0), size));
    // Once the program has settled, it is still in the corner at the same size.
    QTRY_VERIFY_WITH_TIMEOUT(hosted->linesWith(lookedVisible) >= 1, ceiling);
    QCOMPARE(x->parentOf(preview), host);
    QCOMPARE(x->geometryOf(preview), QRect(QPoint(0, 0), size));
    QCOMPARE(program->state(), QProcess::Running);
}

void tst_Qt2Preview::keepsAnimatingWhileTheHostIsVisible()
{
    const quint32 host = hosted->makeHost(QSize(320, 240));
    const QByteArray empty = x->grab(host);
    QVERIFY(!empty.isEmpty());
    QVERIFY(startPreview(host));
    QTRY_VERIFY_WITH_TIMEOUT(x->grab(host) != empty, ceiling);
    QVERIFY(hosted->drawsOn(host));

    // Looks at the visible host leave it running.
    QTRY_VERIFY_WITH_TIMEOUT(hosted->linesWith(lookedVisible) >= 3, ceiling);
    QCOMPARE(program->state(), QProcess::Running);
    QVERIFY(hosted->drawsOn(host));
}

void tst_Qt2Preview::endsWhenTheHostIsGone_data()
{
    XcbClient::addHostLossRows();
}

void tst_Qt2Preview::endsWhenTheHostIsGone()
{
    QFETCH(int, loss);
    const quint32 host = hosted->makeHost(QSize(240, 180));
    QVERIFY(startPreview(host));
    // Past a tick: the visible host keeps the program running.
    QTRY_VERIFY_WITH_TIMEOUT(hosted->linesWith(lookedVisible) >= 1, ceiling);
    QCOMPARE(program->state(), QProcess::Running);

    const int looksBefore = hosted->linesWith(lookedVisible);
    QElapsedTimer clock;
    clock.start();
    x->loseHost(host, hosted->outer, loss);
    QVERIFY(program->waitForFinished(ceiling));
    // Promised: about a second. A busy machine's timers run late, so the time is noted, and
    // what is held is the promise's cause: the first look after the loss ends it (a look
    // under way while the host went may still have seen it).
    qInfo("ended %lld ms after the host's loss", clock.elapsed());
    QVERIFY2(hosted->linesWith(lookedVisible) <= looksBefore + 1, hosted->said.constData());
    QVERIFY2(hosted->linesWith("host gone") <= 1, hosted->said.constData());
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void tst_Qt2Preview::keepsTheFirstSize()
{
    const QSize first(300, 200);
    const quint32 host = hosted->makeHost(first);
    const quint32 preview = startPreview(host);
    QVERIFY(preview);

    // Each size is kept across looks at the host: the second look after the change began
    // after it, whatever the first had seen.
    for (const QSize later : {QSize(600, 450), QSize(120, 90)}) {
        x->resize(host, later);
        const int looks = hosted->linesWith(lookedVisible);
        QTRY_VERIFY_WITH_TIMEOUT(hosted->linesWith(lookedVisible) >= looks + 2, ceiling);
        QCOMPARE(program->state(), QProcess::Running);
        QCOMPARE(x->geometryOf(preview), QRect(QPoint(0, 0), first));
    }
    QCOMPARE(x->parentOf(preview), host);
}

void tst_Qt2Preview::ignoresInput_data()
{
    // Each entry is one xdotool command, run with the pointer over the preview's middle, and
    // the events that it hands to the window in turn, as the toolkit notes them.
    QTest::addColumn<QList<QStringList>>("commands");
    QTest::addColumn<QList<QByteArrayList>>("events");

    // Qt numbers the buttons its own way: X's right button 3 is its 2, the middle 2 its 4.
    const QByteArray left = HostedProgram::pressOf(Qt::LeftButton);
    const QList<QStringList> clicks{
        {"click", "1"}, {"click", "3"}, {"click", "2"}, {"click", "--repeat", "2", "1"}};
    QTest::newRow("clicks") << clicks
                            << QList<QByteArrayList>{{left},
                                                     {HostedProgram::pressOf(Qt::RightButton)},
                                                     {HostedProgram::pressOf(Qt::MiddleButton)},
                                                     {left, left}};

    const QList<QStringList> keys{{"key", "a"}, {"key", "Escape"}, {"key", "space"}, {"key", "Return"}};
    QTest::newRow("keys") << keys
                          << QList<QByteArrayList>{{HostedProgram::keyOf("Key_A")},
                                                   {HostedProgram::keyOf("Key_Escape")},
                                                   {HostedProgram::keyOf("Key_Space")},
                                                   {HostedProgram::keyOf("Key_Return")}};

    // More moves than the full-screen saver absorbs before it ends, each to a place of its
    // own, from the middle where pointAtHost() leaves the pointer.
    QList<QStringList> moves;
    QList<QByteArrayList> moved;
    QPoint at(inputHost.width() / 2, inputHost.height() / 2);
    for (int i = 0; i < 20; ++i) {
        const QPoint step(i % 2 ? -3 : 4, 2);
        at += step;
        moves << QStringList{"mousemove_relative", "--sync", "--", QString::number(step.x()),
                             QString::number(step.y())};
        moved << QByteArrayList{HostedProgram::moveTo(at)};
    }
    QTest::newRow("mouse movement") << moves << moved;
}

void tst_Qt2Preview::ignoresInput()
{
    QFETCH(QList<QStringList>, commands);
    QFETCH(QList<QByteArrayList>, events);
    const quint32 host = hosted->makeHost(inputHost);
    const quint32 preview = startPreview(host);
    QVERIFY(preview);

    QString failure;
    QVERIFY2((failure = hosted->pointAtHost(inputHost)).isEmpty(), qPrintable(failure));
    // The events go to the preview: it is under the pointer and has the keyboard.
    QCOMPARE(x->childUnderPointer(host), preview);
    QCOMPARE(XdoTool::call({"windowfocus", "--sync", QString::number(preview)}), QString());
    QCOMPARE(XdoTool::call(QStringList() << "getwindowfocus"), QString::number(preview));

    // One command at a time, each until the window has been handed what it sent: events
    // that arrive together may reach it as one.
    for (int i = 0; i < commands.size(); ++i)
        QVERIFY2((failure = hosted->deliver(commands.at(i), events.at(i))).isEmpty(),
                 qPrintable(failure));

    // Handed all of it, it goes on: new frames, and the looks at the host after them.
    QVERIFY(hosted->drawsOn(host));
    const int looks = hosted->linesWith(lookedVisible);
    QTRY_VERIFY_WITH_TIMEOUT(hosted->linesWith(lookedVisible) >= looks + 1, ceiling);
    QCOMPARE(program->state(), QProcess::Running);
    QCOMPARE(x->parentOf(preview), host);
    QCOMPARE(x->geometryOf(preview), QRect(QPoint(0, 0), inputHost));
    QVERIFY(x->isViewable(preview));
}

void tst_Qt2Preview::handleThatNamesNoWindow_data()
{
    QTest::addColumn<QString>("handle");
    QTest::newRow("12ab") << "12ab";
    QTest::newRow("4294967295") << "4294967295";
    QTest::newRow("0") << "0";
    QTest::newRow("-7") << "-7";
    QTest::newRow("99999999999") << "99999999999";
    QTest::newRow("empty") << "";
}

void tst_Qt2Preview::handleThatNamesNoWindow()
{
    QFETCH(QString, handle);
    QElapsedTimer clock;
    clock.start();
    program->setArguments(QStringList() << QStringLiteral("/p") << handle);
    program->start();
    QVERIFY(program->waitForFinished(ceiling));
    // It shows until the first look at the host, a second after it was built.
    QVERIFY2(clock.elapsed() >= Qt2::hostCheckInterval * 9 / 10,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void tst_Qt2Preview::hostThatTakesNoDrawing()
{
    // Visible, but nothing can live inside it: the program ends as for a handle that names
    // no window, and its window never appears anywhere meanwhile.
    const quint32 host = x->createInputOnlyWindow(x->root(), QRect(100, 100, 320, 240));
    x->map(host);
    QElapsedTimer clock;
    clock.start();
    program->setArguments(QStringList() << QStringLiteral("/p") << QString::number(host));
    program->start();
    QVERIFY(program->waitForStarted(ceiling));
    while (program->state() == QProcess::Running && clock.elapsed() < ceiling) {
        const QString shown = XdoTool::call(QStringList()
                                            << "search"
                                            << "--onlyvisible"
                                            << "--pid" << QString::number(program->processId()));
        QVERIFY2(shown.isEmpty() || shown.startsWith("failed"), qPrintable(shown));
        QTest::qWait(50);
    }
    QCOMPARE(program->state(), QProcess::NotRunning);
    QVERIFY2(clock.elapsed() >= Qt2::hostCheckInterval * 9 / 10,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY(x->childrenOf(host).isEmpty());
}

void tst_Qt2Preview::missingHandle_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("/p") << "/p";
    QTest::newRow("/P") << "/P";
    QTest::newRow("one character") << "x";
}

void tst_Qt2Preview::missingHandle()
{
    QFETCH(QString, mode);
    program->setArguments(QStringList() << mode);
    program->start();
    QVERIFY(program->waitForFinished(ceiling));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 2);
    // Qt may add notes of its own about the environment; ours is one line.
    const QStringList lines =
        QString::fromLocal8Bit(program->readAllStandardError()).split(QLatin1Char('\n'));
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^vantrel"))),
             QStringList()
                 << QStringLiteral("vantrel: %1 needs the handle of the window to draw in").arg(mode));
    QCOMPARE(lines.last(), QString());
    // Then what the program does take.
    const QStringList usage = lines.filter(QRegularExpression(QStringLiteral("^usage: vantrel ")));
    QCOMPARE(usage.size(), 1);
    for (const char *word : {"/c", "/s", "/p HANDLE", "--root", "--window-id ID"})
        QVERIFY2(usage.first().contains(QLatin1String(word)), word);
    QCOMPARE(program->readAllStandardOutput(), QByteArray());
}

QTEST_MAIN(tst_Qt2Preview)
#include "tst_qt2preview.moc"
