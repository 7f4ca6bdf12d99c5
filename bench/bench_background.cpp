// The background on a headless sway with two outputs: the program's CPU share and each
// output's frames a second while both are shown, while a full-screen window covers the first,
// and while one covers each, measured in one run.
//   bench_background [SECONDS] [WIDTHxHEIGHT]     default: 15 s a state, 1280x720
// Not a Google Benchmark: the frames are the program's, counted from its own notes.
#include "ChildProgram.h"
#include "SwaySession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

qint64 frames(const ChildProgram &program, const QString &output)
{
    const QRegularExpression line("^vantrel\\.background: " + QRegularExpression::escape(output)
                                      + " frame (\\d+)$",
                                  QRegularExpression::MultilineOption);
    qint64 last = 0;
    for (auto it = line.globalMatch(QString::fromUtf8(program.errors())); it.hasNext();)
        last = it.next().captured(1).toLongLong();
    return last;
}

// A window of another client, full screen on `output`.
bool cover(const SwaySession &sway, const QString &output,
           std::vector<std::unique_ptr<ChildProgram>> *covers)
{
    if (sway.message({"focus", "output", output}).isUndefined())
        return false;
    covers->emplace_back(new ChildProgram(QStringLiteral(VANTREL_EXECUTABLE)));
    ChildProgram &client = *covers->back();
    client.process.setProcessEnvironment(sway.clientEnvironment());
    client.process.setArguments({"/c"});
    client.process.start();
    if (!client.process.waitForStarted())
        return false;
    QJsonObject window;
    if (!QTest::qWaitFor(
            [&] {
                const QVector<QJsonObject> windows = sway.windowsOf(client.process.processId());
                window = windows.isEmpty() ? QJsonObject() : windows.first();
                return !window.isEmpty();
            },
            120000))
        return false;
    const QString criteria = QString("[con_id=%1]").arg(qint64(window.value("id").toDouble()));
    return !sway.message({criteria, "fullscreen", "enable"}).isUndefined();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QString(argv[1]).toInt() : 15;
    const QStringList size = (argc > 2 ? QString(argv[2]) : QString("1280x720")).split('x');
    const QSize outputSize(size.value(0).toInt(), size.value(1).toInt());
    // Status 77: this machine lacks what the run needs.
    if (!SwaySession::missingPrograms().isEmpty()) {
        std::fprintf(stderr, "%s not installed\n",
                     qPrintable(SwaySession::missingPrograms().join(", ")));
        return 77;
    }
    SwaySession sway;
    if (!sway.start({outputSize, outputSize}))
        return 1;
    ChildProgram background(QStringLiteral(VANTREL_EXECUTABLE));
    background.keepErrors(false);
    QProcessEnvironment env = sway.clientEnvironment();
    env.insert("QT_LOGGING_RULES", "vantrel.background.debug=true");
    background.process.setProcessEnvironment(env);
    background.process.setArguments({"--background"});
    background.process.start();
    if (!background.process.waitForStarted())
        return 1;
    const QString one = sway.outputNames.at(0);
    const QString two = sway.outputNames.at(1);
    if (!QTest::qWaitFor([&] { return frames(background, one) > 20 && frames(background, two) > 20; },
                         120000))
        return 1;

    std::printf("%ld processors, %dx%d outputs, %d s a state\n", ::sysconf(_SC_NPROCESSORS_ONLN),
                outputSize.width(), outputSize.height(), seconds);
    std::printf("| outputs | CPU | frames/s %s | frames/s %s |\n|---|---|---|---|\n", qPrintable(one),
                qPrintable(two));
    std::vector<std::unique_ptr<ChildProgram>> covers;
    const char *states[] = {"both shown", "first covered", "both covered"};
    for (int state = 0; state < 3; ++state) {
        if (state > 0 && !cover(sway, sway.outputNames.at(state - 1), &covers))
            return 1;
        // Settled: the covers are up and drawn.
        QTest::qWait(3000);
        const double cpu0 = background.cpuSeconds();
        const qint64 a0 = frames(background, one);
        const qint64 b0 = frames(background, two);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(seconds * 1000);
        const double elapsed = clock.elapsed() / 1000.0;
        std::printf("| %s | %.0f %% | %.1f | %.1f |\n", states[state],
                    100 * (background.cpuSeconds() - cpu0) / elapsed,
                    (frames(background, one) - a0) / elapsed, (frames(background, two) - b0) / elapsed);
        std::fflush(stdout);
    }
    return 0;
}
