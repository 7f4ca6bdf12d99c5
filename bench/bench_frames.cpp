// Frames of the scene view under the real toolkit and GL, beside an empty GL widget of the
// same size (the floor set by the toolkit and the rasteriser), the module's GL window inside
// a host window and, where Qt Quick is built, the QML item Sea in a Quick window. Prints, per
// size: frames per second when painting back to back, the process's CPU milliseconds per
// frame (all threads: ours, the sea's workers, the scene graph's and the rasteriser's), and
// the rate the 25 ms timer alone reaches. A window that is not exposed, or that gives no
// frame for a whole minute, is named on standard error and shows "-" in its row; the program
// then ends with status 1. With VANTREL_BENCH_BEFORE_QML naming the QML import folder of
// another build (an earlier item Sea), that item is measured too, in a child process of this
// program (one process cannot load two modules Vantrel), between the others of each size.
#include "QtModule.h"
#include "QtVantrel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QOpenGLWidget>
#include <QStringList>
#include <QTest>
#include <QTimer>
#ifdef VANTREL_BENCH_ITEM
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#endif

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

class EmptyView : public QOpenGLWidget
{
protected:
    void paintGL() override { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Rate
{
    double fps;
    double cpuMsPerFrame;
};

// None for a window that gave no frames.
using Measured = std::optional<Rate>;

// A frame of the largest size takes well under a second here even with both cores busy: a
// window still silent after this long gives no frames at all.
constexpr int ceilingMs = 60000;

// The windows left out so far, as "name at WIDTHxHEIGHT".
QStringList leftOut;

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

Measured leaveOut(const char *name, const QSize &size, const char *why)
{
    const QString window = QStringLiteral("%1 at %2").arg(QLatin1String(name), sizeText(size));
    std::fprintf(stderr, "bench_frames: %s %s; left out of its row\n", qPrintable(window), why);
    leftOut.append(window);
    return std::nullopt;
}

// Frames drawn so far by what is measured.
using Counter = std::function<qint64()>;

// Paints `frames` frames back to back: each swap of `source` calls `next`, which asks for the
// next frame. Without `drawn` every swap is a frame. A frame that does not come within the
// ceiling ends the count.
template<typename Source, typename Signal>
Measured fullRate(const char *name, const QSize &size, Source *source, Signal swapped,
                  const std::function<void()> &next, int frames, Counter drawn = Counter())
{
    qint64 swaps = 0;
    if (!drawn)
        drawn = [&swaps] { return swaps; };
    QTimer ceiling;
    ceiling.setSingleShot(true);
    ceiling.setInterval(ceilingMs);
    qint64 last = 0;
    QMetaObject::Connection c = QObject::connect(source, swapped, source, [&] {
        ++swaps;
        const qint64 now = drawn();
        if (now != last) {
            last = now;
            ceiling.start();
        }
        next();
    });
    QTest::qWait(300); // warm up: textures, caches, first frames
    const qint64 first = drawn();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    ceiling.start();
    next();
    // The ceiling's timeout is an event too: it ends the wait of a window that gives none.
    while (drawn() - first < frames && ceiling.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 count = drawn() - first;
    const double seconds = wall.nsecsElapsed() * 1e-9;
    const double cpu = cpuSeconds() - cpu0;
    QObject::disconnect(c);
    if (count < frames)
        return leaveOut(name, size,
                        qPrintable(QStringLiteral("gave %1 of %2 frames, then none for %3 s")
                                       .arg(count)
                                       .arg(frames)
                                       .arg(ceilingMs / 1000)));
    return Rate{count / seconds, cpu * 1000.0 / count};
}

Measured fullRate(const char *name, const QSize &size, QOpenGLWidget &view, int frames)
{
    return fullRate(
        name, size, &view, &QOpenGLWidget::frameSwapped, [&view] { view.update(); }, frames);
}

// Frames that the view's own timer produces in `ms` milliseconds.
Rate timerRate(QOpenGLWidget &view, int ms)
{
    int count = 0;
    QMetaObject::Connection c = QObject::connect(&view, &QOpenGLWidget::frameSwapped, &view,
                                                 [&] { ++count; });
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(ms);
    const double seconds = wall.nsecsElapsed() * 1e-9;
    const double cpu = cpuSeconds() - cpu0;
    QObject::disconnect(c);
    return {count / seconds, count ? cpu * 1000.0 / count : 0.0};
}

template<typename Window>
bool exposed(const char *name, const QSize &size, Window *window)
{
    if (QTest::qWaitForWindowExposed(window, ceilingMs))
        return true;
    leaveOut(name, size, "was not exposed");
    return false;
}

// The module's window in a host of the size, as XScreenSaver gives it one.
Measured moduleRate(const QSize &size, int frames)
{
    QWidget host;
    host.setWindowFlags(Qt::FramelessWindowHint);
    host.setGeometry(QRect(QPoint(0, 0), size));
    host.show();
    if (!exposed("module's host", size, &host))
        return std::nullopt;
    QtModule module(HWND(host.winId()));
    module.show();
    if (!exposed("module", size, &module))
        return std::nullopt;
    return fullRate(
        "module", size, &module, &QOpenGLWindow::frameSwapped, [&module] { module.update(); }, frames);
}

#ifdef VANTREL_BENCH_ITEM
// The item Sea filling a frameless Quick window. A plain update() draws no frame of the sea:
// only the ticks of its own timer do, so the timer ticks every millisecond, faster than any
// frame is drawn, and the frames come back to back. Not every swap of the window brings one
// (the scene graph may swap once more for the texture the frame changed): the frames counted
// are the sea's own.
Measured itemRate(const QSize &size, int frames,
                  const QString &importDir = QStringLiteral(VANTREL_QML_DIR))
{
    QQmlEngine engine;
    engine.addImportPath(importDir);
    QQmlComponent component(&engine);
    component.setData("import Vantrel 1.0\nSea { frameInterval: 1 }", QUrl());
    QScopedPointer<QQuickItem> sea(qobject_cast<QQuickItem *>(component.create()));
    if (!sea)
        return leaveOut("item", size, qPrintable(component.errorString()));
    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint);
    window.setGeometry(QRect(QPoint(0, 0), size));
    sea->setSize(size);
    sea->setParentItem(window.contentItem());
    window.show();
    if (!exposed("item", size, &window))
        return std::nullopt;
    QQuickItem *drawing = sea.data();
    const Measured rate = fullRate(
        "item", size, &window, &QQuickWindow::frameSwapped, [] {}, frames,
        [drawing] { return drawing->property("frames").toLongLong(); });
    sea.reset();
    return rate;
}
#endif

// What the child process prints for the item it measured: "fps cpu-ms", or "-".
const char childSwitch[] = "--item-from";

// The item of another build, measured by this program again in a child process.
Measured otherItemRate(const QString &importDir, const QSize &size, int frames)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(childSwitch), importDir, sizeText(size), QString::number(frames)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return leaveOut("earlier item", size, "could not be measured");
    const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
    if (fields.size() != 2)
        return leaveOut("earlier item", size, "gave no figures");
    return Rate{fields.at(0).toDouble(), fields.at(1).toDouble()};
}

int measureItemFrom(const QString &importDir, const QString &sizeArg, int frames)
{
    const QStringList wh = sizeArg.split('x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
    const Measured rate = itemRate(size, frames, importDir);
    if (!rate)
        return 1;
    std::printf("%f %f", rate->fps, rate->cpuMsPerFrame);
    return 0;
}

bool place(const char *name, QWidget &w, const QSize &size)
{
    w.setWindowFlags(Qt::FramelessWindowHint);
    w.setGeometry(QRect(QPoint(0, 0), size));
    w.show();
    return exposed(name, size, &w);
}

// "%12.1f %14.2f" for a rate, dashes in the same widths for none.
QString columns(const Measured &rate)
{
    if (!rate)
        return QStringLiteral("%1 %2").arg(QStringLiteral("-"), 12).arg(QStringLiteral("-"), 14);
    return QString::asprintf("%12.1f %14.2f", rate->fps, rate->cpuMsPerFrame);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
#ifdef VANTREL_BENCH_ITEM
    if (argc == 5 && qstrcmp(argv[1], childSwitch) == 0)
        return measureItemFrom(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]),
                               atoi(argv[4]));
#endif
    const int frames = argc > 1 ? atoi(argv[1]) : 200;
    const QString before = qEnvironmentVariable("VANTREL_BENCH_BEFORE_QML");
    std::printf("Qt %s, %s\n", qVersion(), QGuiApplication::platformName().toUtf8().constData());
    std::printf("%-10s %12s %14s %12s %14s %12s %14s %12s %14s %12s %14s %8s %12s %14s %8s %8s\n",
                "size", "view fps", "view cpu ms", "empty fps", "empty cpu ms", "timer fps",
                "timer cpu ms", "item fps", "item cpu ms", "module fps", "module cpu ms", "module/view",
                "old item fps", "old item cpu", "item/old", "item/mod");
    for (const QSize size : {QSize(64, 64), QSize(288, 192), QSize(1280, 720), QSize(1920, 1080)}) {
        Measured view, timed, empty, item, oldItem;
        const Measured module = moduleRate(size, frames);
        {
            QtVantrel v;
            if (place("view", v, size)) {
                view = fullRate("view", size, v, frames);
                timed = timerRate(v, 3000);
            }
        }
        {
            EmptyView e;
            if (place("empty", e, size))
                empty = fullRate("empty", size, e, frames);
        }
#ifdef VANTREL_BENCH_ITEM
        if (!before.isEmpty())
            oldItem = otherItemRate(before, size, frames);
        item = itemRate(size, frames);
#endif
        const auto ratio = [](const Measured &a, const Measured &b) {
            return a && b ? QString::asprintf("%8.2f", a->cpuMsPerFrame / b->cpuMsPerFrame)
                          : QStringLiteral("%1").arg(QStringLiteral("-"), 8);
        };
        std::printf("%-10s %s %s %s %s %s %s %s %s %s\n", qPrintable(sizeText(size)),
                    qPrintable(columns(view)), qPrintable(columns(empty)), qPrintable(columns(timed)),
                    qPrintable(columns(item)), qPrintable(columns(module)),
                    qPrintable(ratio(module, view)), qPrintable(columns(oldItem)),
                    qPrintable(ratio(item, oldItem)), qPrintable(ratio(item, module)));
        std::fflush(stdout);
    }
    if (!leftOut.isEmpty()) {
        std::fprintf(stderr, "bench_frames: left out: %s\n",
                     qPrintable(leftOut.join(QStringLiteral(", "))));
        return 1;
    }
    return 0;
}
