// The real program as the desktop's background on a headless sway of the test's own: the sea
// on every output beneath another client's window, outputs coming and going, a covered output
// that stops drawing while the others go on, the compositor ending under it, and the one line
// where there is no layer shell to put a background on.
#include "ChildProgram.h"
#include "ScenePicture.h"
#include "SwaySession.h"
#include "UPowerStandIn.h"
#include "WestonSession.h"

#include <QtTest>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

class tst_Background : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void underWindow();
    void coveredOutput();
    void outputsFollow();
    void pauseOnBattery_data();
    void pauseOnBattery();
    void oddOutputs_data();
    void oddOutputs();
    void compositorLost();
    void noLayerShell_data();
    void noLayerShell();
};

namespace {

const int ceiling = 120000;
// How far apart (in shares of the height) two pictures of the sea of one shape may have
// their horizons: the waves move the brightest row a little.
const double horizonTolerance = 0.02;

// A client of the session: the program with its messages kept, and its frames noted.
struct Client : ChildProgram
{
    Client()
        : ChildProgram(QStringLiteral(VANTREL_EXECUTABLE))
    {
        keepErrors(false);
    }
    void start(const QProcessEnvironment &env, const QStringList &arguments)
    {
        process.setWorkingDirectory(scratch.path());
        process.setProcessEnvironment(env);
        process.setArguments(arguments);
        process.start();
    }
    // The frames drawn on `output` so far, as the program notes them.
    qint64 frames(const QString &output) const
    {
        const QRegularExpression line("^vantrel\\.background: " + QRegularExpression::escape(output)
                                          + " frame (\\d+)$",
                                      QRegularExpression::MultilineOption);
        qint64 last = 0;
        for (auto it = line.globalMatch(QString::fromUtf8(errors())); it.hasNext();)
            last = it.next().captured(1).toLongLong();
        return last;
    }
    // Its lines but for the frame notes.
    QStringList said() const
    {
        QStringList lines = QString::fromUtf8(errors()).split('\n', Qt::SkipEmptyParts);
        lines.erase(
            std::remove_if(lines.begin(), lines.end(),
                           [](const QString &l) { return l.startsWith("vantrel.background: "); }),
            lines.end());
        return lines;
    }
    bool ended() { return process.state() == QProcess::NotRunning || process.waitForFinished(30000); }
    // Nothing that the program writes lands in the tree.
    QTemporaryDir scratch;
};

// The background on `sway`, its frames noted.
void startBackground(const SwaySession &sway, Client *background, const QStringList &extra = {},
                     const QProcessEnvironment &more = QProcessEnvironment())
{
    QProcessEnvironment env = sway.clientEnvironment();
    env.insert(more);
    env.insert("QT_LOGGING_RULES", "vantrel.background.debug=true");
    background->start(env, QStringList{"--background"} + extra);
}

// The background on two outputs of 640x480 of a new `sway`, once each has drawn ten frames.
bool startOnTwoOutputs(SwaySession *sway, Client *background)
{
    if (!sway->start({QSize(640, 480), QSize(640, 480)}))
        return false;
    startBackground(*sway, background);
    return background->process.waitForStarted()
           && QTest::qWaitFor(
               [&] {
                   for (const QString &output : sway->outputNames)
                       if (background->frames(output) <= 10)
                           return false;
                   return true;
               },
               ceiling);
}

// Empty once `output` shows the sea's bands in `part` (the whole output when null), else
// what differs.
QString seaOn(const SwaySession &sway, const QString &output, const QRect &part = QRect())
{
    const QImage picture = sway.grab(output);
    return ScenePicture::seaBands(part.isNull() ? picture : picture.copy(part));
}

// Empty once `output` shows the sea's bands, else what differed last. Polled by the clock:
// a picture takes a while, and QTRY_ macros count their steps, which would stretch the
// ceiling many times over when the sea does not come.
QString waitForSeaOn(const SwaySession &sway, const QString &output)
{
    QString wrong;
    (void)QTest::qWaitFor([&] { return (wrong = seaOn(sway, output)).isEmpty(); }, ceiling);
    return wrong.isEmpty() ? wrong : output + ": " + wrong;
}

// The content of the process's only window in the tree, null until there is one.
QJsonObject windowOf(const SwaySession &sway, qint64 pid)
{
    const QVector<QJsonObject> windows = sway.windowsOf(pid);
    return windows.size() == 1 ? windows.first() : QJsonObject();
}

// Where pictures of the test go, when asked for.
void keep(const QImage &picture, const QString &name)
{
    const QString dir = qEnvironmentVariable("VANTREL_TEST_PICTURES");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        picture.save(QDir(dir).filePath(name));
}

// Empty once `output` shows the sea in its own proportions, as `nativeOutput` (of the same
// shape) shows it natively: not a picture of another shape turned or squeezed into it. Else
// what differed last, the pictures kept (VANTREL_TEST_PICTURES). Pictures by the clock, not
// by steps: an 8K one takes seconds.
QString waitForNativeHorizon(const SwaySession &sway, const QString &output, const QString &nativeOutput)
{
    QString wrong;
    QImage picture;
    QImage reference;
    const bool alike = QTest::qWaitFor(
        [&] {
            picture = sway.grab(output);
            reference = sway.grab(nativeOutput);
            // The brightest row is the glow over the horizon.
            const double here = ScenePicture::horizon(picture);
            const double there = ScenePicture::horizon(reference);
            const QColor glow = ScenePicture::averageOf(
                picture, QRect(0, int(here * picture.height()), picture.width(), 1));
            if (!ScenePicture::isGlow(glow)) {
                wrong = "no glow over a horizon, the brightest row is " + glow.name();
                return false;
            }
            wrong = QString("the horizon at %1 of the height, natively at %2").arg(here).arg(there);
            return qAbs(here - there) < horizonTolerance;
        },
        ceiling);
    if (alike)
        return QString();
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    keep(picture, "background-" + name + ".png");
    keep(reference, "background-" + name + "-natively.png");
    return wrong;
}

} // namespace

void tst_Background::init()
{
    // What a build without the mode still has is its one line.
    if (QTest::currentTestFunction() == QLatin1String("noLayerShell"))
        return;
#if !VANTREL_HAS_BACKGROUND
    QSKIP("this build has no background mode (no LayerShellQt for its Qt)");
#endif
    const QStringList missing = SwaySession::missingPrograms();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(", ") + " not installed (scripts/packages.txt)"));
}

void tst_Background::underWindow()
{
    SwaySession sway;
    QVERIFY(sway.start({QSize(800, 600), QSize(640, 480)}));
    Client background;
    startBackground(sway, &background);
    QVERIFY(background.process.waitForStarted());
    // The sea on both outputs, and no window of its own in the tree: layer surfaces are none.
    for (const QString &output : sway.outputNames) {
        const QString wrong = waitForSeaOn(sway, output);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    QCOMPARE(sway.windowsOf(background.process.processId()).size(), 0);

    // Another client's ordinary window, the settings dialog, floating on the first output.
    Client dialog;
    dialog.start(sway.clientEnvironment(), {"/c"});
    QVERIFY(dialog.process.waitForStarted());
    QJsonObject window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = windowOf(sway, dialog.process.processId())).isEmpty(), ceiling);
    QCOMPARE(window.value("output").toString(), sway.outputNames.first());
    const QRect first = sway.outputRects.first();
    QRect content;
    QImage picture;
    // Its own light grey beneath its buttons, on top of the sea; the sea's bands beside it.
    const auto shown = [&] {
        content = SwaySession::contentRect(windowOf(sway, dialog.process.processId()));
        picture = sway.grab(sway.outputNames.first());
        const QRect buttons(content.left() + 8, content.bottom() - 12, content.width() - 16, 8);
        const QColor grey = ScenePicture::averageOf(picture, buttons.translated(-first.topLeft()));
        if (grey.red() < 180 || grey.green() < 180 || grey.blue() < 180)
            return QString("the window's foot is %1, not its light grey").arg(grey.name());
        const QRect beside(content.right() + 1 - first.left() + 20, 0, 40, first.height());
        const QString wrong = ScenePicture::seaBands(picture.copy(beside));
        return wrong.isEmpty() ? QString() : "beside the window: " + wrong;
    };
    QString wrong;
    const bool seen = QTest::qWaitFor([&] { return (wrong = shown()).isEmpty(); }, ceiling);
    QVERIFY2(seen, qPrintable(wrong));
    QVERIFY2(content.right() + 60 < first.right(), "the window leaves no room for the sea beside it");
    keep(picture, "background-under-window.png");
    QVERIFY2((wrong = seaOn(sway, sway.outputNames.at(1))).isEmpty(), qPrintable(wrong));

    QCOMPARE(background.process.state(), QProcess::Running);
    background.process.terminate();
    QVERIFY(background.ended());
    QCOMPARE(background.process.exitCode(), 0);
    QCOMPARE(background.said(), QStringList());
}

void tst_Background::coveredOutput()
{
    SwaySession sway;
    Client background;
    QVERIFY(startOnTwoOutputs(&sway, &background));
    const QString one = sway.outputNames.at(0);
    const QString two = sway.outputNames.at(1);

    // Another client's window over the first output, made full screen there.
    Client cover;
    cover.start(sway.clientEnvironment(), {"/c"});
    QVERIFY(cover.process.waitForStarted());
    QJsonObject window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = windowOf(sway, cover.process.processId())).isEmpty(), ceiling);
    QCOMPARE(window.value("output").toString(), one);
    const QString criteria = QString("[con_id=%1]").arg(qint64(window.value("id").toDouble()));
    QVERIFY(!sway.message({criteria, "fullscreen", "enable"}).isUndefined());
    QTRY_COMPARE_WITH_TIMEOUT(windowOf(sway, cover.process.processId()).value("fullscreen_mode").toInt(),
                              1, ceiling);

    // Once the second output has drawn some frames more, the first has stopped: from then on
    // it draws none while the second draws many.
    qint64 from = background.frames(two);
    QTRY_VERIFY_WITH_TIMEOUT(background.frames(two) > from + 20, ceiling);
    const qint64 stopped = background.frames(one);
    from = background.frames(two);
    QTRY_VERIFY_WITH_TIMEOUT(background.frames(two) > from + 80, ceiling);
    QCOMPARE(background.frames(one), stopped);

    // The window goes: the first output draws again.
    QVERIFY(!sway.message({criteria, "kill"}).isUndefined());
    QVERIFY(cover.ended());
    QTRY_VERIFY_WITH_TIMEOUT(background.frames(one) > stopped + 20, ceiling);
    QCOMPARE(background.process.state(), QProcess::Running);
    QCOMPARE(background.said(), QStringList());
}

void tst_Background::outputsFollow()
{
    SwaySession sway;
    Client background;
    QVERIFY(startOnTwoOutputs(&sway, &background));

    // An output made now gets the sea.
    const QString added = sway.addOutput();
    QVERIFY(!added.isEmpty());
    // Pictures only once the program has drawn there: grim on an output without a surface
    // may block (sway 1.7).
    QTRY_VERIFY_WITH_TIMEOUT(background.frames(added) > 0, ceiling);
    const QString wrong = waitForSeaOn(sway, added);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // One switched off: its window goes, no word, and the others go on.
    const QString off = sway.outputNames.first();
    if (!sway.disableOutput(off))
        QSKIP("this sway cannot switch its headless outputs off (sway 1.7 fails to commit that)");
    QTRY_VERIFY_WITH_TIMEOUT(
        background.errors().contains("vantrel.background: " + off.toUtf8() + " gone"), ceiling);
    const qint64 last = background.frames(off);
    for (const QString &output : {sway.outputNames.at(1), added}) {
        const qint64 from = background.frames(output);
        QTRY_VERIFY_WITH_TIMEOUT(background.frames(output) > from + 20, ceiling);
    }
    QCOMPARE(background.frames(off), last);
    QCOMPARE(background.process.state(), QProcess::Running);
    QCOMPARE(background.said(), QStringList());
}

void tst_Background::pauseOnBattery_data()
{
    QTest::addColumn<bool>("asked"); // --pause-on-battery
    QTest::addColumn<bool>("startOnBattery");
    QTest::newRow("on mains, then on battery, then on mains") << true << false;
    QTest::newRow("started on battery") << true << true;
    QTest::newRow("not asked: the battery changes nothing") << false << true;
}

void tst_Background::pauseOnBattery()
{
    QFETCH(bool, asked);
    QFETCH(bool, startOnBattery);
    const QString lacking = UPowerStandIn::missing();
    if (!lacking.isEmpty())
        QSKIP(qPrintable(lacking + " not installed (scripts/packages.txt)"));
    UPowerStandIn upower;
    QVERIFY(upower.start(startOnBattery));
    SwaySession sway;
    QVERIFY(sway.start({QSize(640, 480)}));
    const QString output = sway.outputNames.first();
    QProcessEnvironment bus;
    bus.insert("DBUS_SYSTEM_BUS_ADDRESS", upower.address());
    Client background;
    startBackground(sway, &background, asked ? QStringList{"--pause-on-battery"} : QStringList(), bus);
    QVERIFY(background.process.waitForStarted());
    const QByteArray paused = QString("vantrel.background: %1 paused").arg(output).toUtf8();
    const QByteArray goingOn = QString("vantrel.background: %1 going on").arg(output).toUtf8();

    if (!asked) {
        // Frames on battery, and no word of a pause.
        QTRY_VERIFY_WITH_TIMEOUT(background.frames(output) > 40, ceiling);
        QVERIFY(!background.errors().contains(paused));
        return;
    }
    if (!startOnBattery) {
        QTRY_VERIFY_WITH_TIMEOUT(background.frames(output) > 10, ceiling);
        QVERIFY(upower.setOnBattery(true));
    }
    // UPower says: on battery. The frames stop at the pause, while the compositor shows the
    // output and draws it again and again for the pictures taken...
    QTRY_VERIFY_WITH_TIMEOUT(background.errors().contains(paused), ceiling);
    for (int i = 0; i < 5; ++i)
        QVERIFY(!sway.grab(output).isNull());
    // ...and go on with mains power: between the two notes, not one frame.
    QVERIFY(upower.setOnBattery(false));
    QTRY_VERIFY_WITH_TIMEOUT(background.errors().contains(goingOn), ceiling);
    const QByteArray log = background.errors();
    const QByteArray between = log.mid(log.indexOf(paused), log.indexOf(goingOn) - log.indexOf(paused));
    const QRegularExpression frame("^vantrel\\.background: \\S+ frame \\d+$",
                                   QRegularExpression::MultilineOption);
    QVERIFY2(!frame.match(QString::fromUtf8(between)).hasMatch(), between.constData());
    const qint64 resumed = background.frames(output);
    QTRY_VERIFY_WITH_TIMEOUT(background.frames(output) > resumed + 20, ceiling);
    QCOMPARE(background.said(), QStringList());
}

void tst_Background::oddOutputs_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("transform"); // empty: none; else turned so while it draws
    // An output beside it of the shape it has as it stands, whose sea is drawn natively:
    // the horizon must lie at the same height on both. Null: too small to tell.
    QTest::addColumn<QSize>("native");
    QTest::newRow("1x1") << QSize(1, 1) << QString() << QSize();
    QTest::newRow("7680x4320") << QSize(7680, 4320) << QString() << QSize(640, 360);
    QTest::newRow("640x480 turned a quarter") << QSize(640, 480) << QString("90") << QSize(480, 640);
    QTest::newRow("640x480 turned three quarters")
        << QSize(640, 480) << QString("270") << QSize(480, 640);
}

void tst_Background::oddOutputs()
{
    QFETCH(QSize, size);
    QFETCH(QString, transform);
    QFETCH(QSize, native);
    SwaySession sway;
    QVERIFY(sway.start(native.isEmpty() ? QVector<QSize>{size} : QVector<QSize>{size, native}));
    const QString output = sway.outputNames.first();
    Client background;
    startBackground(sway, &background);
    QVERIFY(background.process.waitForStarted());
    for (const QString &name : std::as_const(sway.outputNames))
        QTRY_VERIFY_WITH_TIMEOUT(background.frames(name) > 10, ceiling);
    // Turned while it draws, back and turned again: each turn resizes the window while
    // whichever window drew last may have its context current.
    QStringList turns{transform};
    if (!transform.isEmpty())
        turns << QStringLiteral("normal") << transform;
    for (const QString &turn : turns) {
        if (!turn.isEmpty()) {
            QVERIFY(sway.transformOutput(output, turn));
            const qint64 turned = background.frames(output);
            QTRY_VERIFY_WITH_TIMEOUT(background.frames(output) > turned + 10, ceiling);
        }
        if (turn == QLatin1String("normal"))
            continue;
        const QRect rect = sway.outputRects.first();
        QCOMPARE(rect.size(), turn.isEmpty() ? size : size.transposed());
        QCOMPARE(sway.grab(output).size(), rect.size());
        if (!native.isEmpty()) {
            const QString wrong = waitForNativeHorizon(sway, output, sway.outputNames.at(1));
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }
    QCOMPARE(background.process.state(), QProcess::Running);
    QCOMPARE(background.said(), QStringList());
}

void tst_Background::compositorLost()
{
    SwaySession sway;
    Client background;
    QVERIFY(startOnTwoOutputs(&sway, &background));
    sway.kill();
    QVERIFY2(background.ended(), "the program outlived its compositor");
    const QStringList lines = background.said();
    QVERIFY2(background.process.exitStatus() == QProcess::NormalExit, qPrintable(lines.join('\n')));
    QCOMPARE(background.process.exitCode(), 1);
    QVERIFY2(lines.size() == 1 && lines.first().contains("Wayland"), qPrintable(lines.join('\n')));
}

void tst_Background::noLayerShell_data()
{
    QTest::addColumn<QString>("platform");
    // The compositor: "weston" (one of the test's own, which has no layer shell), else the
    // name of a socket that nobody listens on.
    QTest::addColumn<QString>("compositor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("X11") << "xcb"
                         << "wayland-0"
                         << "QT_QPA_PLATFORM asks for \"xcb\"";
    QTest::newRow("no compositor") << ""
                                   << "wayland-gone"
                                   << "\"wayland-gone\" cannot be reached";
    QTest::newRow("a compositor without the layer shell") << ""
                                                          << "weston"
                                                          << "has no layer shell";
}

void tst_Background::noLayerShell()
{
    QFETCH(QString, platform);
    QFETCH(QString, compositor);
    QFETCH(QString, expected);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    WestonSession weston;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (compositor == QLatin1String("weston")) {
        if (!WestonSession::installed())
            QSKIP("weston not installed (scripts/packages.txt)");
        QVERIFY(weston.start());
        env = weston.clientEnvironment();
    } else {
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("WAYLAND_DISPLAY", compositor);
    }
    if (platform.isEmpty())
        env.remove("QT_QPA_PLATFORM");
    else
        env.insert("QT_QPA_PLATFORM", platform);
    Client background;
    background.start(env, {"--background"});
    QVERIFY(background.ended());
    QCOMPARE(background.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(background.process.exitCode(), 1);
    const QStringList lines = background.said();
#if VANTREL_HAS_BACKGROUND
    QVERIFY2(lines.size() == 1 && lines.first().startsWith("vantrel: ")
                 && lines.first().contains(expected),
             qPrintable(lines.join('\n')));
#else
    QVERIFY2(lines.size() == 1 && lines.first().startsWith("vantrel: --background is not in this build"),
             qPrintable(lines.join('\n')));
#endif
}

QTEST_MAIN(tst_Background)
#include "tst_background.moc"
