#include "ChildProgram.h"
#include "QtDialogSettings.h"
#include "XdoTool.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The program started the way the system starts it for configuration: the settings dialog
// appears, and closing it ends the program cleanly.
class tst_ConfigurationMode : public QObject
{
    Q_OBJECT

private slots:
    void dialogOpensAndClosingEndsProgram_data();
    void dialogOpensAndClosingEndsProgram();
};

void tst_ConfigurationMode::dialogOpensAndClosingEndsProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("useOk");
    QTest::addColumn<double>("scale"); // QT_SCALE_FACTOR of the program, none when 0
    QTest::newRow("no argument, OK") << QStringList() << true << 0.0;
    QTest::newRow("no argument, Escape") << QStringList() << false << 0.0;
    QTest::newRow("/c, OK") << QStringList{QStringLiteral("/c")} << true << 0.0;
    QTest::newRow("/c, Escape") << QStringList{QStringLiteral("/c")} << false << 0.0;
    QTest::newRow("/C:1234, OK") << QStringList{QStringLiteral("/C:1234")} << true << 0.0;
    QTest::newRow("-c, Escape") << QStringList{QStringLiteral("-c")} << false << 0.0;
    QTest::newRow("/c with more") << QStringList{QStringLiteral("/c"), QStringLiteral("99")} << true
                                  << 0.0;
    QTest::newRow("/c at scale 1, OK") << QStringList{QStringLiteral("/c")} << true << 1.0;
    QTest::newRow("/c at scale 1.5, OK") << QStringList{QStringLiteral("/c")} << true << 1.5;
    QTest::newRow("/c at scale 2, OK") << QStringList{QStringLiteral("/c")} << true << 2.0;
}

void tst_ConfigurationMode::dialogOpensAndClosingEndsProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, useOk);
    QFETCH(double, scale);
    if (!XdoTool::available())
        QSKIP("xdotool is not installed (scripts/packages.txt)");

    // Started in a scratch directory so that nothing the program might write lands in the tree.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    ChildProgram saver(QStringLiteral(VANTREL_EXECUTABLE));
    saver.process.setWorkingDirectory(scratch.path());
    QProcessEnvironment extra;
    if (scale > 0)
        extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    saver.start(arguments, extra);
    QVERIFY(saver.process.waitForStarted(30000));
    const qulonglong window = XdoTool::waitForWindow(saver.process.processId(),
                                                     QStringLiteral("^Settings$"), 30000);
    QVERIFY2(window, "no settings dialog appeared");
    QCOMPARE(saver.process.state(), QProcess::Running);

    if (useOk) {
        // The OK button's place, from the same dialog built here with the same toolkit.
        QtDialogSettings twin;
        twin.show();
        QVERIFY(QTest::qWaitForWindowExposed(&twin));
        // Scaled as a whole: the device pixels of the same layout, up to rounding.
        const qreal factor = scale > 0 ? scale : 1.0;
        const QSize size = XdoTool::geometry(window).size();
        QVERIFY2(qAbs(size.width() - twin.width() * factor) <= 1
                     && qAbs(size.height() - twin.height() * factor) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QPushButton *ok = twin.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        const QPoint centre = ok->mapTo(&twin, ok->rect().center()) * factor;
        twin.hide();
        QVERIFY(XdoTool::click(window, centre));
    } else {
        QVERIFY(XdoTool::key(window, QStringLiteral("Escape")));
    }

    QVERIFY2(saver.process.waitForFinished(30000), "closing the dialog did not end the program");
    QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.process.exitCode(), 0);
}

QTEST_MAIN(tst_ConfigurationMode)
#include "tst_configurationmode.moc"
