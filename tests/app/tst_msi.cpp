// The Windows installers, Vantrel-<version>-x64.msi and -x86.msi (target msi of the Windows
// builds named by VANTREL_WINDOWS_BUILD and VANTREL_WINDOWS32_BUILD): their tables as msiinfo
// reads them, the 64-bit one installed, run (the sea, the About box's page), upgraded and
// removed by wine's msiexec, and the 32-bit one installed and removed (its program does not run
// here).
#include "ScenePicture.h"
#include "WineSession.h"
#include "XdoTool.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class tst_Msi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tables_data();
    void tables();
    void installedCopyShowsTheSeaAndItsPage();
    void newerVersionReplacesOlder();
    void thirtyTwoBitGoesToTheThirtyTwoBitSystemFolder();

private:
    int msiexec(const QString &action, const QString &msi);
    QList<QMap<QString, QString>> uninstallEntries();
    QString chosenSaver();
    QString leftovers();

    QString build;
    QString program;
    QScopedPointer<WineSession> session;
};

namespace {

const char *const buildVariable[] = {"VANTREL_WINDOWS32_BUILD", "VANTREL_WINDOWS_BUILD"};
const QString systemProgram = QStringLiteral("windows/system32/Vantrel.scr");
// Where the 32-bit program goes on 64-bit Windows: the 32-bit system folder.
const QString wowProgram = QStringLiteral("windows/syswow64/Vantrel.scr");
// The settings' choice of screen saver, which installing must leave alone.
const QString desktopKey = QStringLiteral("HKCU\\Control Panel\\Desktop");
const QString someOtherSaver = QStringLiteral("C:\\windows\\system32\\ssother.scr");

QString msiOf(const QString &build, bool wide)
{
    return build + QStringLiteral("/app/Vantrel-" VANTREL_VERSION "-") + (wide ? "x64" : "x86") + ".msi";
}

QString windowsPath(const QString &unixPath)
{
    return QStringLiteral("Z:") + QString(unixPath).replace('/', '\\');
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString output(const QString &program, const QStringList &arguments,
               const QString &directory = QString())
{
    QProcess tool;
    tool.setWorkingDirectory(directory);
    tool.start(program, arguments);
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return QStringLiteral("(%1 failed: %2)")
            .arg(program, QString::fromLocal8Bit(tool.readAllStandardError()));
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// The rows of a table of an installer, each a tab-separated line (the three header lines of
// msiinfo's export left out).
QStringList tableRows(const QString &msi, const QString &table)
{
    QStringList lines = output(QStringLiteral("msiinfo"), {QStringLiteral("export"), msi, table})
                            .remove('\r')
                            .split('\n', Qt::SkipEmptyParts);
    return lines.mid(3);
}

QMap<QString, QString> properties(const QString &msi)
{
    QMap<QString, QString> map;
    for (const QString &row : tableRows(msi, QStringLiteral("Property")))
        map.insert(row.section('\t', 0, 0), row.section('\t', 1));
    return map;
}

} // namespace

void tst_Msi::initTestCase()
{
    // Every run that has a Windows build has the 64-bit one; a 32-bit one alone is a mistake.
    if (qEnvironmentVariableIsEmpty("VANTREL_WINDOWS_BUILD")
        && !qEnvironmentVariableIsEmpty("VANTREL_WINDOWS32_BUILD"))
        QFAIL("VANTREL_WINDOWS32_BUILD is set, VANTREL_WINDOWS_BUILD is not");
    build = qEnvironmentVariable("VANTREL_WINDOWS_BUILD");
    if (build.isEmpty())
        QSKIP("VANTREL_WINDOWS_BUILD names no 64-bit Windows build (scripts/windows.sh)");
    program = build + QStringLiteral("/app/Vantrel.scr");
    QVERIFY2(QFile::exists(program), qPrintable(program));
    QVERIFY2(QFile::exists(msiOf(build, true)), qPrintable(msiOf(build, true)));
    QVERIFY2(!QStandardPaths::findExecutable("msiinfo").isEmpty(),
             "msiinfo (msitools) is not installed");
    QVERIFY2(!QStandardPaths::findExecutable("wixl").isEmpty(), "wixl is not installed");
    QVERIFY(XdoTool::available());
    // A new prefix for every run: nothing installed before.
    session.reset(new WineSession(QStringLiteral(VANTREL_WINE_PREFIX)));
    QVERIFY2(session->start(true), qPrintable(session->error()));
}

void tst_Msi::init()
{
    // The 32-bit row needs the 32-bit build.
    const char *tag = QTest::currentDataTag();
    if (tag && QByteArray(tag) == "x86" && qEnvironmentVariableIsEmpty(buildVariable[0]))
        QSKIP("VANTREL_WINDOWS32_BUILD names no 32-bit build (scripts/windows.sh)");
}

int tst_Msi::msiexec(const QString &action, const QString &msi)
{
    return session->run(QStringLiteral("msiexec"), {action, windowsPath(msi), QStringLiteral("/qn")});
}

// The entries of "Apps and features" (the uninstall keys, the 64-bit and the 32-bit view) that
// name Vantrel, value by value.
QList<QMap<QString, QString>> tst_Msi::uninstallEntries()
{
    QString said;
    for (const QString &view : {QStringLiteral("/reg:64"), QStringLiteral("/reg:32")}) {
        QString part;
        session->run(QStringLiteral("reg"),
                     {QStringLiteral("query"),
                      QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"),
                      QStringLiteral("/s"), view},
                     &part);
        said += part + '\n';
    }
    QList<QMap<QString, QString>> entries;
    QMap<QString, QString> entry;
    const QRegularExpression value(QStringLiteral("^\\s+(\\S+)\\s+REG_\\w+\\s*(.*)$"));
    const auto keep = [&] {
        if (entry.value(QStringLiteral("DisplayName"))
                .contains(QStringLiteral("Vantrel"), Qt::CaseInsensitive))
            entries << entry;
        entry.clear();
    };
    for (const QString &line : said.remove('\r').split('\n')) {
        if (line.startsWith(QStringLiteral("HKEY_"))) {
            keep();
            continue;
        }
        const QRegularExpressionMatch match = value.match(line);
        if (match.hasMatch())
            entry.insert(match.captured(1), match.captured(2).trimmed());
    }
    keep();
    return entries;
}

QString tst_Msi::chosenSaver()
{
    QString said;
    session->run(
        QStringLiteral("reg"),
        {QStringLiteral("query"), desktopKey, QStringLiteral("/v"), QStringLiteral("SCRNSAVE.EXE")},
        &said);
    return said.section(QStringLiteral("REG_SZ"), 1).trimmed();
}

// What is left of the product after its removal: the file, a registry key or value that
// names it, a cached installer. Empty when nothing is. The session is restarted on the way,
// so that the registry is on disk when it is read.
QString tst_Msi::leftovers()
{
    QStringList found;
    for (const QString &file : {systemProgram, wowProgram})
        if (QFile::exists(session->driveC(file)))
            found << file;
    session->stop();
    for (const QString &hive : {QStringLiteral("system.reg"), QStringLiteral("user.reg")}) {
        const QString text = QString::fromUtf8(bytesOf(QDir(session->prefix).filePath(hive)));
        for (const QString &line : text.split('\n'))
            if (line.contains(QStringLiteral("vantrel"), Qt::CaseInsensitive))
                found << hive + ": " + line;
    }
    const QDir installer(session->driveC(QStringLiteral("windows/Installer")));
    for (const QString &name : installer.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        found << "windows/Installer/" + name;
    if (!session->start())
        found << session->error();
    return found.join(QStringLiteral("; "));
}

void tst_Msi::tables_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("x86") << false;
    QTest::newRow("x64") << true;
}

void tst_Msi::tables()
{
    QFETCH(bool, wide);
    const QString builtIn = qEnvironmentVariable(buildVariable[wide]);
    const QString msi = msiOf(builtIn, wide);
    QVERIFY2(QFile::exists(msi), qPrintable(msi));
    const QString folder = wide ? "System64Folder" : "SystemFolder";

    // One file, the program of that build at its size, in the system folder of its own
    // architecture, its component marked 64-bit (256) in the 64-bit installer only.
    QCOMPARE(tableRows(msi, "Directory"),
             (QStringList{folder + "\tTARGETDIR\t.", "TARGETDIR\t\tSourceDir"}));
    const QStringList components = tableRows(msi, "Component");
    QCOMPARE(components.size(), 1);
    QCOMPARE(components[0].section('\t', 2, 3), folder + "\t" + (wide ? "256" : "0"));
    QCOMPARE(components[0].section('\t', 5), QString("VantrelScr"));
    const QStringList files = tableRows(msi, "File");
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].section('\t', 0, 3),
             "VantrelScr\tProgram\tVantrel.scr\t"
                 + QString::number(QFileInfo(builtIn + "/app/Vantrel.scr").size()));

    // Per machine, named, versioned, with its icon for "Apps and features" and an upgrade
    // code that finds every earlier version.
    const QMap<QString, QString> property = properties(msi);
    QCOMPARE(property.value("ProductName"), QString("Vantrel"));
    QCOMPARE(property.value("ProductVersion"), QString(VANTREL_VERSION));
    QCOMPARE(property.value("Manufacturer"), QString("The Vantrel developers"));
    QCOMPARE(property.value("ALLUSERS"), QString("1"));
    const QString icon = property.value("ARPPRODUCTICON");
    QVERIFY(!icon.isEmpty());
    QCOMPARE(tableRows(msi, "Icon").size(), 1);
    QCOMPARE(tableRows(msi, "Icon")[0].section('\t', 0, 0), icon);
    const QString upgradeCode = property.value("UpgradeCode");
    QVERIFY2(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")
                 .match(upgradeCode)
                 .hasMatch(),
             qPrintable(upgradeCode));
    const QStringList upgrades = tableRows(msi, "Upgrade");
    QVERIFY(!upgrades.isEmpty());
    for (const QString &row : upgrades)
        QCOMPARE(row.section('\t', 0, 0), upgradeCode);
    // Nothing written to the registry: the user's choice of screen saver stays.
    QCOMPARE(tableRows(msi, "Registry"), QStringList());

    const QString summary = output("msiinfo", {"suminfo", msi});
    QVERIFY2(summary.contains(QString("Template: ") + (wide ? "x64;1033" : "Intel;1033")),
             qPrintable(summary));
}

void tst_Msi::installedCopyShowsTheSeaAndItsPage()
{
    QCOMPARE(session->run("reg", {"add", desktopKey, "/v", "SCRNSAVE.EXE", "/t", "REG_SZ", "/d",
                                  someOtherSaver, "/f"}),
             0);
    QCOMPARE(msiexec("/i", msiOf(build, true)), 0);

    // The same bytes in the 64-bit system folder, one entry that names Vantrel and its
    // version, and the user's saver still the one chosen.
    QVERIFY(bytesOf(session->driveC(systemProgram)) == bytesOf(program));
    const QList<QMap<QString, QString>> entries = uninstallEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].value("DisplayName"), QString("Vantrel"));
    QCOMPARE(entries[0].value("DisplayVersion"), QString(VANTREL_VERSION));
    QCOMPARE(entries[0].value("Publisher"), QString("The Vantrel developers"));
    QCOMPARE(chosenSaver(), someOtherSaver);

    // The installed copy runs full screen, shows the sea and ends on a click.
    QScopedPointer<QProcess> saver(session->startProgram("C:\\windows\\system32\\Vantrel.scr", {"/s"}));
    QVERIFY(saver->waitForStarted(30000));
    QTRY_VERIFY2_WITH_TIMEOUT(ScenePicture::seaBands(ScenePicture::grabScreen()).isEmpty()
                                  || saver->state() != QProcess::Running,
                              qPrintable(ScenePicture::seaBands(ScenePicture::grabScreen())), 120000);
    QCOMPARE(saver->state(), QProcess::Running);
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    QVERIFY(XdoTool::run(
        {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"}));
    QVERIFY(saver->waitForFinished(60000));
    QCOMPARE(saver->exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver->exitCode(), 0);

    // No page beside the installed program: its About box links to the page it carries,
    // written out into the user's local application data when the box is built.
    QScopedPointer<QProcess> settings(
        session->startProgram("C:\\windows\\system32\\Vantrel.scr", {"/c"}));
    QVERIFY(settings->waitForStarted(30000));
    const qulonglong dialog = XdoTool::waitForWindow(settings->processId(), "^Settings$", 120000);
    QVERIFY2(dialog, "no settings dialog");
    // OK has the focus; the next button is About.
    QVERIFY(XdoTool::key(dialog, "Tab"));
    QVERIFY(XdoTool::key(dialog, "space"));
    const qulonglong about = XdoTool::waitForWindow(settings->processId(), "^About ", 60000);
    QVERIFY2(about, "no About box");
    QString page;
    for (const QString &user :
         QDir(session->driveC("users")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = session->driveC("users/" + user
                                                  + "/AppData/Local/Vantrel/sea/index.html");
        if (QFile::exists(candidate))
            page = candidate;
    }
    QVERIFY2(!page.isEmpty(), "no page under drive_c/users/*/AppData/Local/Vantrel/sea");
    QVERIFY(bytesOf(page) == bytesOf(VANTREL_SEA_PAGE_SOURCE "/index.html"));
    QVERIFY(XdoTool::key(about, "Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(XdoTool::findWindow(settings->processId(), "^About "), 0ull, 30000);
    QVERIFY(XdoTool::key(dialog, "Escape"));
    QVERIFY(settings->waitForFinished(60000));
    QCOMPARE(settings->exitCode(), 0);

    QCOMPARE(msiexec("/x", msiOf(build, true)), 0);
    QCOMPARE(uninstallEntries().size(), 0);
    QCOMPARE(chosenSaver(), someOtherSaver);
    QCOMPARE(leftovers(), QString());
}

void tst_Msi::newerVersionReplacesOlder()
{
    // A newer installer from the same source: the next patch version, carrying a program
    // that differs from the built one by a few bytes at its end.
    const QStringList parts = QString(VANTREL_VERSION).split('.');
    QCOMPARE(parts.size(), 3);
    const QString newer = parts[0] + "." + parts[1] + "." + QString::number(parts[2].toInt() + 1);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray newerProgram = bytesOf(program) + QByteArray("newer");
    {
        QFile file(dir.filePath("Vantrel.scr"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(newerProgram) == newerProgram.size());
    }
    QVERIFY(QFile::copy(VANTREL_ICON_FILE, dir.filePath("vantrel.ico")));
    const QString built = output("wixl",
                                 {"--arch", "x64", "-D", "Arch=x64", "-D", "Version=" + newer, "-D",
                                  "Program=Vantrel.scr", "-D", "Icon=vantrel.ico", "-o", "newer.msi",
                                  VANTREL_WXS},
                                 dir.path());
    QVERIFY2(QFile::exists(dir.filePath("newer.msi")), qPrintable(built));

    QCOMPARE(msiexec("/i", msiOf(build, true)), 0);
    QCOMPARE(uninstallEntries().size(), 1);
    QCOMPARE(msiexec("/i", dir.filePath("newer.msi")), 0);
    const QList<QMap<QString, QString>> entries = uninstallEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].value("DisplayVersion"), newer);
    QVERIFY(bytesOf(session->driveC(systemProgram)) == newerProgram);

    QCOMPARE(msiexec("/x", dir.filePath("newer.msi")), 0);
    QCOMPARE(uninstallEntries().size(), 0);
    QCOMPARE(leftovers(), QString());
}

void tst_Msi::thirtyTwoBitGoesToTheThirtyTwoBitSystemFolder()
{
    const QString build32 = qEnvironmentVariable(buildVariable[0]);
    if (build32.isEmpty())
        QSKIP("VANTREL_WINDOWS32_BUILD names no 32-bit build (scripts/windows.sh)");
    QCOMPARE(msiexec("/i", msiOf(build32, false)), 0);

    // The 32-bit program where 32-bit programs look for screen savers, nothing in the 64-bit
    // folder, and one entry that names Vantrel.
    QVERIFY(bytesOf(session->driveC(wowProgram)) == bytesOf(build32 + "/app/Vantrel.scr"));
    QVERIFY(!QFile::exists(session->driveC(systemProgram)));
    const QList<QMap<QString, QString>> entries = uninstallEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].value("DisplayName"), QString("Vantrel"));
    QCOMPARE(entries[0].value("DisplayVersion"), QString(VANTREL_VERSION));

    QCOMPARE(msiexec("/x", msiOf(build32, false)), 0);
    QCOMPARE(uninstallEntries().size(), 0);
    QCOMPARE(leftovers(), QString());
}

QTEST_MAIN(tst_Msi)
#include "tst_msi.moc"
