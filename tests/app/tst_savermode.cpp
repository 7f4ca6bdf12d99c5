#include "SaverMode.h"

#include <QtTest>

class tst_SaverMode : public QObject
{
    Q_OBJECT

private slots:
    void fromArguments_data();
    void fromArguments();
};

void tst_SaverMode::fromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    const QString exe = "/opt/Vantrel.scr";
    QTest::newRow("nothing") << QStringList{exe} << int(SaverMode::Configuration);
    QTest::newRow("/s") << QStringList{exe, "/s"} << int(SaverMode::FullScreen);
    QTest::newRow("/S") << QStringList{exe, "/S"} << int(SaverMode::FullScreen);
    QTest::newRow("/s extra") << QStringList{exe, "/s", "extra", "more"} << int(SaverMode::FullScreen);
    QTest::newRow("/sx is no /s") << QStringList{exe, "/sx"} << int(SaverMode::Preview);
    QTest::newRow("-s") << QStringList{exe, "-s"} << int(SaverMode::Preview);
    QTest::newRow("x") << QStringList{exe, "x"} << int(SaverMode::Preview);
    QTest::newRow("empty argument") << QStringList{exe, ""} << int(SaverMode::Preview);
    QTest::newRow("/c") << QStringList{exe, "/c"} << int(SaverMode::Configuration);
    QTest::newRow("/c:1234") << QStringList{exe, "/c:1234"} << int(SaverMode::Configuration);
    QTest::newRow("/C:1234") << QStringList{exe, "/C:1234"} << int(SaverMode::Configuration);
    QTest::newRow("-C") << QStringList{exe, "-C"} << int(SaverMode::Configuration);
    QTest::newRow("xcx") << QStringList{exe, "xcx"} << int(SaverMode::Configuration);
    QTest::newRow("/p 1234") << QStringList{exe, "/p", "1234"} << int(SaverMode::Preview);
    QTest::newRow("/p alone") << QStringList{exe, "/p"} << int(SaverMode::Preview);
    QTest::newRow("/P") << QStringList{exe, "/P", "99"} << int(SaverMode::Preview);
}

void tst_SaverMode::fromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QCOMPARE(int(SaverMode::fromArguments(arguments)), mode);
}

QTEST_APPLESS_MAIN(tst_SaverMode)
#include "tst_savermode.moc"
