// The item Sea in a Wayland-native window on a headless sway of the test's own, as a Plasma
// Wayland session shows its wallpaper: this program again, in a child process, shows the item
// in a Qt Quick window on the compositor; grim reads what the output shows.
#include "ChildProgram.h"
#include "SceneGraphLog.h"
#include "ScenePicture.h"
#include "SeaWindow.h"
#include "SwaySession.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

namespace {

// What the child process is asked for.
const char childSwitch[] = "--sea-window";
// Every wait in this test waits for a state, up to this ceiling.
const int ceiling = 60000;

const QByteArray seaFillingTheWindow = R"(
import QtQuick 2.0
import Vantrel 1.0
Sea { objectName: "sea"; anchors.fill: parent }
)";

// The child: the sea in a window of the platform its environment names, until it is ended.
// Its first line says which platform it got.
int showSea(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    SeaWindow w(seaFillingTheWindow);
    if (!w.root) {
        fprintf(stderr, "%s\n", qPrintable(w.status));
        return 1;
    }
    w.window.setTitle(QStringLiteral("sea"));
    w.window.show();
    printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    fflush(stdout);
    return app.exec();
}

} // namespace

class tst_SeaItemWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsOnWayland_data();
    void drawsOnWayland();
};

void tst_SeaItemWayland::initTestCase()
{
    const QStringList missing = SwaySession::missingPrograms();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(", ") + " not installed (scripts/packages.txt)"));
}

void tst_SeaItemWayland::drawsOnWayland_data()
{
    QTest::addColumn<QString>("backend"); // QT_QUICK_BACKEND, empty for OpenGL
    QTest::newRow("OpenGL") << QString();
    // As Plasma restarts a lock screen that crashed: the still picture, no frames.
    QTest::newRow("software") << "software";
}

void tst_SeaItemWayland::drawsOnWayland()
{
    QFETCH(QString, backend);
    SwaySession sway;
    QVERIFY(sway.start({QSize(1024, 640)}));
    QProcessEnvironment env = sway.clientEnvironment();
    if (!backend.isEmpty()) {
        env.insert("QT_QUICK_BACKEND", backend);
        // The scene graph notes the frames it renders: the software backend's are few.
        env.insert("QT_LOGGING_RULES", SceneGraphLog::frameRules());
    }
    ChildProgram child(QCoreApplication::applicationFilePath());
    child.keepErrors();
    child.process.setProcessEnvironment(env);
    child.process.setArguments({childSwitch});
    child.process.start();
    QVERIFY(child.process.waitForStarted());
    QCOMPARE(child.readLine(ceiling), QStringLiteral("platform wayland"));

    // Sway tiles the one window over the output; its content shows the sea's bands.
    QRect content;
    QTRY_VERIFY_WITH_TIMEOUT(sway.windowsOf(child.process.processId()).size() == 1, ceiling);
    content = SwaySession::contentRect(sway.windowsOf(child.process.processId()).first());
    QVERIFY2(content.width() > 900 && content.height() > 500,
             qPrintable(QString("the window is %1x%2").arg(content.width()).arg(content.height())));
    const QString output = sway.outputNames.first();
    const auto shown = [&]() {
        return sway.grab(output).copy(content.translated(-sway.outputRects.first().topLeft()));
    };
    QString wrong;
    QTRY_VERIFY2_WITH_TIMEOUT((wrong = ScenePicture::seaBands(shown())).isEmpty(), qPrintable(wrong),
                              ceiling);
    if (backend.isEmpty()) {
        // The waves move: a later frame shows the water changed, not only the sky's place.
        const QImage first = shown();
        const double changed = ScenePicture::waitForMovingWater(first, shown, ceiling);
        QVERIFY2(changed > ScenePicture::wavesMoveAbove,
                 qPrintable(QString("%1 of the water changed").arg(changed)));
        QVERIFY(ScenePicture::seaBands(shown()).isEmpty());
    } else {
        // The child really drew with the scene graph asked for, not with OpenGL after all.
        QTRY_VERIFY2_WITH_TIMEOUT(SceneGraphLog::softwareFrames(child.errors()) > 0,
                                  "the child logged no frame of the software scene graph", ceiling);
    }
    QVERIFY2(child.process.state() == QProcess::Running, child.errors().constData());
}

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], childSwitch) == 0)
        return showSea(argc, argv);
    QGuiApplication app(argc, argv);
    tst_SeaItemWayland test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_seaitemwayland.moc"
