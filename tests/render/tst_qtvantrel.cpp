#include "CSea.h"
#include "QtVantrel.h"
#include "SceneRenderer.h"
#include "ScenePicture.h"

#include <QtTest>
#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPointer>
#include <QOpenGLFunctions>
#include <qopengl.h>

// A view whose screen reports a chosen resolution.
class DpiView : public QtVantrel
{
public:
    explicit DpiView(int dpiX, int dpiY)
        : dpiX(dpiX)
        , dpiY(dpiY)
    {
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        if (m == PdmDpiX)
            return dpiX;
        if (m == PdmDpiY)
            return dpiY;
        return QtVantrel::metric(m);
    }

private:
    int dpiX;
    int dpiY;
};

class tst_QtVantrel : public QObject
{
    Q_OBJECT

private slots:
    void sizeHints_data();
    void sizeHints();
    void animationSteps();
    void cameraAfterResizes();
    void compatibilityContext();
    void projection_data();
    void projection();
    void textureFilters();
    void newContextKeepsAnimating();
    void daysOfRunningLookTheSame();
    void settingsFileUntouched();
    void pixels16by9();
    void pixelsSquare();

private:
    static double angleOf(const QtVantrel &v) { return v.scene->rotation(); }
    static double texOffsetOf(const QtVantrel &v) { return v.scene->skyOffset(); }
    static QOpenGLTexture *seaTextureOf(const QtVantrel &v) { return v.scene->waterTexture(); }
    static QOpenGLTexture *backTextureOf(const QtVantrel &v) { return v.scene->skyTexture(); }
    static void paintOnce(QtVantrel &v) { v.paintGL(); }
    static void setAnimation(QtVantrel &v, double angle, double texOffset)
    {
        v.scene->setAnimation(angle, texOffset);
    }
    static CSea &seaOf(QtVantrel &v) { return *v.scene->surface(); }
    // False when the view never showed or never swapped `frames` frames.
    static bool showAndWait(QtVantrel &v, int frames = 1);
};

namespace {

// True when rows [y0, y1) of an image are all black.
bool rowsBlack(const QImage &image, int y0, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0)
                return false;
    return true;
}

} // namespace

bool tst_QtVantrel::showAndWait(QtVantrel &v, int frames)
{
    QSignalSpy swapped(&v, SIGNAL(frameSwapped()));
    v.show();
    if (!QTest::qWaitForWindowExposed(&v))
        return false;
    return QTest::qWaitFor([&]() { return swapped.count() >= frames; }, 20000);
}

void tst_QtVantrel::sizeHints_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("hint");
    QTest::newRow("96") << 96 << QSize(144, 96) << QSize(288, 192);
    QTest::newRow("120") << 120 << QSize(180, 120) << QSize(360, 240);
    QTest::newRow("97 truncates") << 97 << QSize(145, 97) << QSize(290, 194);
}

void tst_QtVantrel::sizeHints()
{
    QFETCH(int, dpi);
    QFETCH(QSize, minimum);
    QFETCH(QSize, hint);
    DpiView v(dpi, dpi);
    QCOMPARE(v.minimumSizeHint(), minimum);
    QCOMPARE(v.sizeHint(), hint);
}

void tst_QtVantrel::animationSteps()
{
    QtVantrel v;
    v.resize(64, 64);
    QCOMPARE(angleOf(v), 0.0);
    QCOMPARE(texOffsetOf(v), 0.0);
    QVERIFY(showAndWait(v));
    // The timer keeps painting; stop it from racing our own frames by hiding the view.
    v.hide();
    QCoreApplication::processEvents();
    const double a = angleOf(v);
    const double t = texOffsetOf(v);
    QVERIFY(a >= 0.03);
    QVERIFY(t <= -0.00025);

    // Repeated addition, never wrapped: each frame adds exactly one step.
    double expectedAngle = a;
    double expectedOffset = t;
    v.makeCurrent();
    for (int i = 0; i < 300; ++i) {
        paintOnce(v);
        expectedAngle += 0.03;
        expectedOffset -= 0.00025;
    }
    v.doneCurrent();
    QCOMPARE(angleOf(v), expectedAngle);
    QCOMPARE(texOffsetOf(v), expectedOffset);

    // A hidden view does not paint, so it does not advance.
    QTest::qWait(200);
    QCOMPARE(angleOf(v), expectedAngle);
}

void tst_QtVantrel::cameraAfterResizes()
{
    QtVantrel v;
    v.resize(200, 100);
    QVERIFY(showAndWait(v));
    for (const QSize &s : {QSize(300, 300), QSize(640, 480), QSize(123, 457), QSize(500, 200)}) {
        v.resize(s);
        QSignalSpy swapped(&v, SIGNAL(frameSwapped()));
        QTRY_VERIFY(swapped.count() >= 2);
    }
    v.makeCurrent();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    v.doneCurrent();
    // World (x, y, z) to eye (y, z - 12, x - 60), column-major.
    const GLdouble camera[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -12, -60, 1};
    for (int i = 0; i < 16; ++i)
        QCOMPARE(m[i] + 1.0, camera[i] + 1.0);
}

void tst_QtVantrel::compatibilityContext()
{
    QtVantrel v;
    v.resize(64, 64);
    QVERIFY(showAndWait(v));
    // Desktop GL with the fixed-function pipeline: never a core profile, asked or given.
    QVERIFY(v.format().profile() != QSurfaceFormat::CoreProfile);
    QVERIFY(v.context()->format().profile() != QSurfaceFormat::CoreProfile);
    QVERIFY(!v.context()->isOpenGLES());
    v.makeCurrent();
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // A core profile refuses the matrix stack the view draws with.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPopMatrix();
    const GLenum error = glGetError();
    v.doneCurrent();
    QCOMPARE(error, GLenum(GL_NO_ERROR));
}

void tst_QtVantrel::projection_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("top");
    QTest::newRow("square") << QSize(400, 400) << 0.2;
    QTest::newRow("640x480") << QSize(640, 480) << 0.2 * 640 / 480;
    QTest::newRow("16:9") << QSize(1920, 1080) << 0.2 * 1920 / 1080;
}

void tst_QtVantrel::projection()
{
    QFETCH(QSize, size);
    QFETCH(double, top);
    QtVantrel v;
    v.resize(size);
    QVERIFY(showAndWait(v));
    v.makeCurrent();
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    v.doneCurrent();
    // glFrustum(-0.2, 0.2, -top, top, 0.4, 1e6): 2n/(r-l) and 2n/(t-b).
    QCOMPARE(p[0], 0.8 / 0.4);
    QVERIFY(qAbs(p[5] - 0.8 / (2 * top)) < 1e-9);
}

void tst_QtVantrel::textureFilters()
{
    QtVantrel v;
    v.resize(96, 64);
    QVERIFY(showAndWait(v, 3));
    v.makeCurrent();
    GLint minF = 0, magF = 0;
    seaTextureOf(v)->bind();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minF);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magF);
    QCOMPARE(minF, GLint(GL_LINEAR));
    QCOMPARE(magF, GLint(GL_LINEAR));
    backTextureOf(v)->bind();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minF);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magF);
    QCOMPARE(minF, GLint(GL_NEAREST_MIPMAP_LINEAR));
    QCOMPARE(magF, GLint(GL_LINEAR));
    QCOMPARE(backTextureOf(v)->width(), 2048);
    QCOMPARE(backTextureOf(v)->height(), 640);
    QCOMPARE(backTextureOf(v)->mipLevels(), 12);
    QCOMPARE(seaTextureOf(v)->width(), 512);
    QCOMPARE(seaTextureOf(v)->mipLevels(), 10);
    v.doneCurrent();
}

namespace {
QStringList textureWarnings;
QtMessageHandler previousHandler = nullptr;
void recordTextureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("Texture")) || message.contains(QLatin1String("texture")))
        textureWarnings << message;
    previousHandler(type, context, message);
}
} // namespace

void tst_QtVantrel::newContextKeepsAnimating()
{
    textureWarnings.clear();
    previousHandler = qInstallMessageHandler(recordTextureWarnings);
    // Moving the view into another top-level window gives it a new context.
    QWidget first;
    QWidget second;
    QtVantrel *v = new QtVantrel(&first);
    v->resize(80, 60);
    first.resize(100, 100);
    second.resize(100, 100);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QTRY_VERIFY(angleOf(*v) > 0.0);
    // Watched, not remembered by address: once it is gone the address may be reused.
    const QPointer<QOpenGLContext> oldContext = v->context();
    QVERIFY(oldContext);

    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    v->setParent(&second);
    v->show();
    const double before = angleOf(*v);
    QTRY_VERIFY(angleOf(*v) > before + 0.1);
    QVERIFY(v->context());
    QVERIFY(oldContext.isNull() || oldContext.data() != v->context());
    QVERIFY(backTextureOf(*v)->isCreated());
    QVERIFY(seaTextureOf(*v)->isCreated());
    delete v;
    qInstallMessageHandler(previousHandler);
    // The old context's textures were deleted while it still existed.
    QVERIFY2(textureWarnings.isEmpty(), qPrintable(textureWarnings.join('\n')));
}

void tst_QtVantrel::daysOfRunningLookTheSame()
{
    // The same sea, sky and angle, once early and once as after about thirty days at 40 frames
    // a second (whole turns and whole sky periods later), must look the same.
    QtVantrel v;
    v.resize(400, 400);
    QVERIFY(showAndWait(v));
    v.hide();
    QCoreApplication::processEvents();

    const auto paintAt = [&v](double angle, double texOffset) {
        setAnimation(v, angle, texOffset);
        const QImage image = v.grabFramebuffer(); // paints one frame
        // Undo that frame's phase fall, so that the next frame sees the same heights.
        for (const auto &w : seaOf(v).waveList())
            w->advance(-10000);
        return image;
    };
    const double angle = 123.45;
    const double offset = -0.3721;
    // The offset steps down by whole periods and the angle by whole turns, so both differ from
    // the early values by exact integers of a period.
    const QImage early = paintAt(angle, offset);
    const QImage late = paintAt(angle + 360.0 * 8640, offset - 25920.0);
    QCOMPARE(late.size(), early.size());
    qint64 differing = 0;
    for (int y = 0; y < early.height(); ++y)
        for (int x = 0; x < early.width(); ++x)
            differing += early.pixel(x, y) != late.pixel(x, y);
    QVERIFY2(differing <= early.width() * early.height() / 1000, qPrintable(QString::number(differing)));
}

void tst_QtVantrel::settingsFileUntouched()
{
    const QString path = QCoreApplication::applicationDirPath() + "/Vantrel.ini";
    QFile::remove(path);
    {
        QtVantrel v;
        v.resize(64, 64);
        QVERIFY(showAndWait(v));
    }
    QVERIFY(!QFile::exists(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nkept=1\n");
    file.close();
    const QDateTime modified = QDateTime::currentDateTime().addSecs(-3600);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    {
        QtVantrel v;
        v.resize(64, 64);
        QVERIFY(showAndWait(v));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[General]\nkept=1\n"));
    file.close();
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), modified.toSecsSinceEpoch());
    QFile::remove(path);
}

void tst_QtVantrel::pixels16by9()
{
    QtVantrel v;
    v.setWindowFlags(Qt::FramelessWindowHint);
    v.setGeometry(0, 0, 1920, 1080);
    QVERIFY(showAndWait(v, 2));
    const QImage image = v.grabFramebuffer();
    QCOMPARE(image.size(), QSize(1920, 1080));
    const int h = image.height();

    // The sky quad stops short of the top of a wide view: about 3 % stays black.
    QVERIFY(rowsBlack(image, 0, h * 25 / 1000));
    QVERIFY(!rowsBlack(image, h * 35 / 1000, h * 36 / 1000));

    const QString wrong = ScenePicture::seaBands(image);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_QtVantrel::pixelsSquare()
{
    QtVantrel v;
    v.resize(400, 400);
    QVERIFY(showAndWait(v, 2));
    const QImage image = v.grabFramebuffer();
    // Square views show the sky right to the top edge.
    for (int x = 0; x < image.width(); x += 10)
        QVERIFY((image.pixel(x, 0) & 0xffffff) != 0);
    const QColor top = ScenePicture::averageOf(image, QRect(0, 0, image.width(), 8));
    QVERIFY2(top.blue() > top.red(), qPrintable(top.name()));
}

QTEST_MAIN(tst_QtVantrel)
#include "tst_qtvantrel.moc"
