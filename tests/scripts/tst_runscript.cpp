// scripts/run.sh as the README's first command runs it on a machine without a display: the
// saver under a private Xvfb for a while, a screenshot of it, and nothing left behind.
#include "ScenePicture.h"

#include <QtTest>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

class tst_RunScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutDisplay();
};

void tst_RunScript::initTestCase()
{
    // The script builds and runs the default build, against Qt 5.
    if (VANTREL_QT_MAJOR != 5)
        QSKIP("scripts/run.sh runs the Qt 5 build; the Qt 5 suite runs this test");
}

void tst_RunScript::withoutDisplay()
{
    QTemporaryDir shots;
    QVERIFY(shots.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("VANTREL_BUILD_DIR", VANTREL_BINARY_DIR);
    env.insert("VANTREL_RUN_SECONDS", "10");
    env.insert("TMPDIR", shots.path());
    QProcess script;
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The build is up to date already; the script only checks that.
    script.start("bash", {VANTREL_SOURCE_DIR "/scripts/run.sh", "/s"});
    QVERIFY(script.waitForFinished(600000));
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    const QStringList lines =
        QString::fromLocal8Bit(script.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(script.exitCode(), 0);
    QVERIFY(!lines.isEmpty());

    // The last line says for how long it ran, on which display, and where the screenshot is.
    const QRegularExpressionMatch said =
        QRegularExpression("^vantrel ran for (\\d+) s under Xvfb \\((:\\d+)\\); screenshot: (.+\\.png)$")
            .match(lines.last());
    QVERIFY2(said.hasMatch(), qPrintable(lines.last()));
    QCOMPARE(said.captured(1), QString("10"));
    const QString shot = said.captured(3);
    QCOMPARE(QFileInfo(shot).absolutePath(), shots.path());
    const QImage image(shot, "PNG");
    QVERIFY2(!image.isNull(), qPrintable(shot));
    QCOMPARE(image.size(), QSize(1920, 1080));
    const QString problem = ScenePicture::seaBands(image);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Its display goes with it.
    const QString socket = "/tmp/.X11-unix/X" + said.captured(2).mid(1);
    QTRY_VERIFY2_WITH_TIMEOUT(!QFile::exists(socket), qPrintable(socket), 30000);
}

QTEST_GUILESS_MAIN(tst_RunScript)
#include "tst_runscript.moc"
