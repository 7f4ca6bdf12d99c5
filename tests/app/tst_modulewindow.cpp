#include "QtModule.h"
#include "QtVantrel.h"
#include "SceneRenderer.h"
#include "ScenePicture.h"

#include <QOpenGLWidget>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cstdlib>

// The module's GL window beside the scene view widget: with the same waves, after the same
// number of frames, at the same size, the screen shows the same picture of both, but for a
// few smoothed edges.
class tst_ModuleWindow : public QObject
{
    Q_OBJECT

private slots:
    void samePictureAsTheWidget_data();
    void samePictureAsTheWidget();

private:
    static int framesOf(const SceneRenderer &scene) { return qRound(scene.rotation() / 0.03); }
};

void tst_ModuleWindow::samePictureAsTheWidget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640x360") << QSize(640, 360);
    QTest::newRow("400x400") << QSize(400, 400);
}

void tst_ModuleWindow::samePictureAsTheWidget()
{
    QFETCH(QSize, size);
    const unsigned seed = 20261216;

    QtVantrel view;
    view.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    view.frameTimer->stop();
    std::srand(seed);
    view.scene.reset(new SceneRenderer(&view));
    view.setGeometry(QRect(QPoint(0, 0), size));

    QWidget host;
    host.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    host.setGeometry(QRect(QPoint(0, size.height() + 40), size));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QtModule module(HWND(host.winId()));
    QVERIFY(module.hasHost());
    module.frameTimer->stop();
    std::srand(seed);
    module.scene.reset(new SceneRenderer(&module));

    QSignalSpy viewFrames(&view, &QOpenGLWidget::frameSwapped);
    QSignalSpy moduleFrames(&module, &QOpenGLWindow::frameSwapped);
    view.show();
    module.show();
    QVERIFY(viewFrames.wait(30000) || viewFrames.count() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(moduleFrames.count() > 0, 30000);

    // Frames until both have drawn as many, and at least a few: the waves move with each.
    const auto drawOne = [](auto &host, QSignalSpy &swaps) {
        const int before = swaps.count();
        host.update();
        return QTest::qWaitFor([&] { return swaps.count() > before; }, 30000);
    };
    while (framesOf(*view.scene) < 3 || framesOf(*view.scene) < framesOf(*module.scene))
        QVERIFY(drawOne(view, viewFrames));
    while (framesOf(*module.scene) < framesOf(*view.scene))
        QVERIFY(drawOne(module, moduleFrames));
    QCOMPARE(framesOf(*module.scene), framesOf(*view.scene));
    QCOMPARE(module.scene->skyOffset(), view.scene->skyOffset());

    const QImage fromWidget = ScenePicture::grabScreen(view.geometry());
    const QImage fromWindow = ScenePicture::grabScreen(QRect(host.geometry().topLeft(), size));
    // Nothing drew in between: the counts still agree.
    QCOMPARE(framesOf(*module.scene), framesOf(*view.scene));
    QCOMPARE(fromWindow.size(), fromWidget.size());
    int differing = 0;
    int largest = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = fromWidget.pixel(x, y);
            const QRgb b = fromWindow.pixel(x, y);
            const int d = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
            largest = qMax(largest, d);
            differing += d > 0;
        }
    // The same GL draws both; only the widget's extra pass through a texture may round the
    // smoothed polygon edges differently: a quarter of a percent of the pixels, by a few levels.
    QVERIFY2(differing * 400 <= size.width() * size.height() && largest <= 16, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(largest)));
    const QString bands = ScenePicture::seaBands(fromWindow);
    QVERIFY2(size.width() == size.height() || bands.isEmpty(), qPrintable(bands));
}

QTEST_MAIN(tst_ModuleWindow)
#include "tst_modulewindow.moc"
