// Frames of the scene view under the real toolkit and GL, beside an empty GL widget of the
// same size (the floor set by the toolkit and the rasteriser), the module's GL window inside
// a host window and, where Qt Quick is built, the QML item Sea in a Quick window. Prints, per size: frames per second when painting back
// to back, the process's CPU milliseconds per frame (all threads: ours, the sea's workers,
// the scene graph's and the rasteriser's), and the rate the 25 ms timer alone reaches.
#include "QtModule.h"
#include "QtVantrel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QTest>
#ifdef VANTREL_BENCH_ITEM
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#endif

#include <sys/resource.h>

#include <cstdio>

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

// Paints `frames` frames back to back: each swap of `source` asks `view` for the next paint.
template<typename Source, typename Signal, typename View>
Rate fullRate(Source *source, Signal swapped, View *view, int frames)
{
    int count = 0;
    QMetaObject::Connection c = QObject::connect(source, swapped, view, [&] {
        ++count;
        view->update();
    });
    QTest::qWait(300); // warm up: textures, caches, first frames
    count = 0;
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    view->update();
    while (count < frames)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = wall.nsecsElapsed() * 1e-9;
    const double cpu = cpuSeconds() - cpu0;
    QObject::disconnect(c);
    return {count / seconds, cpu * 1000.0 / count};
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

Rate fullRate(QOpenGLWidget &view, int frames)
{
    return fullRate(&view, &QOpenGLWidget::frameSwapped, &view, frames);
}

// The module's window in a host of the size, as XScreenSaver gives it one.
Rate moduleRate(const QSize &size, int frames)
{
    QWidget host;
    host.setWindowFlags(Qt::FramelessWindowHint);
    host.setGeometry(QRect(QPoint(0, 0), size));
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        std::fprintf(stderr, "host not exposed\n");
    QtModule module(HWND(host.winId()));
    module.show();
    if (!QTest::qWaitForWindowExposed(&module))
        std::fprintf(stderr, "module window not exposed\n");
    return fullRate(&module, &QOpenGLWindow::frameSwapped, &module, frames);
}

#ifdef VANTREL_BENCH_ITEM
// The item Sea filling a frameless Quick window; its own timer stopped, so that only the
// benchmark asks for frames.
Rate itemRate(const QSize &size, int frames)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(VANTREL_QML_DIR));
    QQmlComponent component(&engine);
    component.setData("import Vantrel 1.0\nSea { running: false }", QUrl());
    QScopedPointer<QQuickItem> sea(qobject_cast<QQuickItem *>(component.create()));
    if (!sea) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return {0.0, 0.0};
    }
    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint);
    window.setGeometry(QRect(QPoint(0, 0), size));
    sea->setSize(size);
    sea->setParentItem(window.contentItem());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "window not exposed\n");
    const Rate rate = fullRate(&window, &QQuickWindow::frameSwapped, sea.data(), frames);
    sea.reset();
    return rate;
}
#endif

void place(QWidget &w, const QSize &size)
{
    w.setWindowFlags(Qt::FramelessWindowHint);
    w.setGeometry(QRect(QPoint(0, 0), size));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "window not exposed\n");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int frames = argc > 1 ? atoi(argv[1]) : 200;
    std::printf("Qt %s, %s\n", qVersion(), QGuiApplication::platformName().toUtf8().constData());
    std::printf("%-10s %12s %14s %12s %14s %12s %14s %12s %14s %12s %14s %8s\n", "size", "view fps",
                "view cpu ms", "empty fps", "empty cpu ms", "timer fps", "timer cpu ms", "item fps",
                "item cpu ms", "module fps", "module cpu ms", "module/view");
    for (const QSize size : {QSize(64, 64), QSize(288, 192), QSize(1280, 720), QSize(1920, 1080)}) {
        Rate view, timed, empty, item{0.0, 0.0};
        const Rate module = moduleRate(size, frames);
        {
            QtVantrel v;
            place(v, size);
            view = fullRate(v, frames);
            timed = timerRate(v, 3000);
        }
        {
            EmptyView e;
            place(e, size);
            empty = fullRate(e, frames);
        }
#ifdef VANTREL_BENCH_ITEM
        item = itemRate(size, frames);
#endif
        std::printf("%-10s %12.1f %14.2f %12.1f %14.2f %12.1f %14.2f %12.1f %14.2f %12.1f %14.2f %8.2f\n",
                    qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())), view.fps,
                    view.cpuMsPerFrame, empty.fps, empty.cpuMsPerFrame, timed.fps, timed.cpuMsPerFrame,
                    item.fps, item.cpuMsPerFrame, module.fps, module.cpuMsPerFrame,
                    module.cpuMsPerFrame / view.cpuMsPerFrame);
        std::fflush(stdout);
    }
    return 0;
}
