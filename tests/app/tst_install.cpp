// What `cmake --install` puts into a prefix, and the Debian package that cpack makes of it.
#include "SeaPage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <unistd.h>

// The tests read one shared install tree, so the order matters: Qt Test calls initTestCase first,
// which fills it, and a failure there skips the rest. After that the tests only read it, so each
// can also be run alone. debianPackage and plasmaComponent write into temporary directories of
// their own.
class tst_Install : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsExactlyTheExpectedFiles();
    void programAndLink();
    void xscreensaverConfig();
    void manualPage_data();
    void manualPage();
    void desktopEntry();
    void mateScreenSaverEntry();
    void seaPageFromEveryPlace();
    void debianPackage();
    void plasmaComponent_data();
    void plasmaComponent();

private:
    // Every file and link below the prefix, relative to it, sorted.
    static QStringList expectedFiles();
    // Lists paths relative to root in sorted order, the form expectedFiles uses, so that the two
    // lists can be compared as they are.
    static QStringList filesBelow(const QString &root);
    // Blocks until the program ends and returns its standard output. The exit code is optional;
    // without it a failure shows only as a warning and as whatever output there was.
    static QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr);

    // Filled once by initTestCase and removed with all it holds when the test object goes.
    QTemporaryDir prefix;
};

// A program that cannot start, crashes or runs longer than 300000 ms (five minutes) gives -1, the
// same for all three. Text that was printed before the failure is still returned, so callers that
// need a complete answer must check the code.
QString tst_Install::run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess p;
    // Errors stay out of the returned text, which callers parse by its first line or by columns.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, arguments);
    const bool finished = p.waitForFinished(300000);
    // The condition is the whole of the part before the question mark. QProcess's exit code means
    // something only after a normal exit, hence -1 for a crash.
    if (exitCode)
        *exitCode = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // The exit code alone says little in a test log, so the program's own words go there too.
    if (!finished || p.exitCode() != 0)
        qWarning("%s said: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The one list for both the install tree and the Debian package: ten fixed paths, seven icons and
// the files of the sea page. With three files in the page that makes twenty. A newly installed
// file has to be added here, or both tests fail.
QStringList tst_Install::expectedFiles()
{
    QStringList files{
        "bin/vantrel",
        "bin/vantrel-enable",
        "libexec/xscreensaver/vantrel",
        "share/applications/screensavers/vantrel.desktop",
        "share/applications/vantrel.desktop",
        "share/doc/vantrel/changelog.gz",
        "share/doc/vantrel/copyright",
        "share/man/man1/vantrel-enable.1.gz",
        "share/man/man6/vantrel.6x.gz",
        "share/xscreensaver/config/vantrel.xml",
    };
    // One icon for each size directory, for example share/icons/hicolor/16x16/apps/vantrel.png.
    for (const char *size : {"16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"})
        files << QString("share/icons/hicolor/%1/apps/vantrel.png").arg(size);
    // The page as the source tree has it, every file of it.
    for (const QString &name : QDir(VANTREL_SEA_PAGE_SOURCE).entryList(QDir::Files))
        files << "share/doc/vantrel/sea/" + name;
    // Lists compare position by position, and filesBelow sorts in the same way.
    files.sort();
    return files;
}

QStringList tst_Install::filesBelow(const QString &root)
{
    QStringList files;
    // System makes dangling links show up and Hidden the dot files, so neither can slip into the
    // tree unseen. Directories are walked through but not listed, so an empty one goes unnoticed.
    // A link to a file counts as a file, which is how bin/vantrel gets into the list.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

void tst_Install::initTestCase()
{
    QVERIFY(prefix.isValid());
    // Starts as a failure, so that only a real exit with 0 can pass the check below.
    int exitCode = -1;
    // The package vantrel's part: what has no component of its own (the Plasma wallpaper and
    // the QML module go into vantrel-plasma).
    run(CMAKE_COMMAND,
        {"--install", VANTREL_BINARY_DIR, "--prefix", prefix.path(), "--component", "Unspecified"},
        &exitCode);
    QCOMPARE(exitCode, 0);
}

void tst_Install::holdsExactlyTheExpectedFiles()
{
    // Equality works both ways: a file too many fails just as a missing one does.
    QCOMPARE(filesBelow(prefix.path()), expectedFiles());
}

void tst_Install::programAndLink()
{
    const QFileInfo module(prefix.filePath("libexec/xscreensaver/vantrel"));
    // isFile and isExecutable follow links, so isSymLink is needed to tell the real program from a
    // link to it.
    QVERIFY(module.isFile() && module.isExecutable() && !module.isSymLink());
    const QFileInfo link(prefix.filePath("bin/vantrel"));
    QVERIFY(link.isSymLink());
    // Relative, so that it holds wherever the tree is unpacked: the link as written, and where
    // it leads from bin/.
    char target[4096];
    // readlink gives the text stored in the link, where QFileInfo would give an absolute path. It
    // adds no terminating zero and cuts long targets silently, so a length equal to the buffer's
    // size is rejected as possibly cut, and -1 for an error as not positive.
    const ssize_t length = ::readlink(QFile::encodeName(link.filePath()).constData(), target,
                                      sizeof target);
    QVERIFY(length > 0 && size_t(length) < sizeof target);
    const QString written = QFile::decodeName(QByteArray(target, int(length)));
    QVERIFY2(QDir::isRelativePath(written), qPrintable(written));
    // Both sides are made canonical, because the temporary directory may itself be reached through
    // a link. A missing target would give an empty path, which cannot match the module found
    // above.
    QCOMPARE(QFileInfo(QDir(prefix.filePath("bin")).filePath(written)).canonicalFilePath(),
             module.canonicalFilePath());
    // The very program that was built, byte for byte.
    QFile built(VANTREL_EXECUTABLE), installed(module.filePath());
    QVERIFY(built.open(QIODevice::ReadOnly) && installed.open(QIODevice::ReadOnly));
    // Any change made while installing, such as stripping or a rewritten run path, would show
    // here.
    QVERIFY(installed.readAll() == built.readAll());
}

void tst_Install::xscreensaverConfig()
{
    QFile file(prefix.filePath("share/xscreensaver/config/vantrel.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList commands;
    QString description;
    QXmlStreamAttributes saver;
    // Keyed by id and therefore sorted by it, so the order of the elements in the file does not
    // matter when the keys are compared below.
    QMap<QString, QXmlStreamAttributes> settings;
    while (!xml.atEnd()) {
        // Only start tags matter; their attributes are copied out before the reader moves on to
        // the next token.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("screensaver"))
            saver = xml.attributes();
        else if (xml.name() == QLatin1String("command"))
            commands << xml.attributes().value("arg").toString();
        else if (xml.name() == QLatin1String("number") || xml.name() == QLatin1String("boolean"))
            settings.insert(xml.attributes().value("id").toString(), xml.attributes());
        else if (xml.name() == QLatin1String("_description"))
            description = xml.readElementText().simplified();
    }
    // atEnd is also true after an error, so a malformed file ends the loop early and is noticed
    // only here. A child element inside the description counts as an error too.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The settings program finds the file by the command's name and runs what it says.
    QCOMPARE(saver.value("name").toString(), QString("vantrel"));
    QCOMPARE(saver.value("_label").toString(), QString("Vantrel"));
    QCOMPARE(saver.value("gl").toString(), QString("yes"));
    // Comparing the whole list also rules out a second command.
    QCOMPARE(commands, QStringList{"--root"});
    // The two settings every stock GL module offers, with the program's own default.
    QCOMPARE(settings.keys(), QStringList({"delay", "showfps"}));
    const QXmlStreamAttributes delay = settings.value("delay");
    QCOMPARE(delay.value("type").toString(), QString("slider"));
    // The settings program puts the slider's value in place of the percent sign: the default gives
    // --delay 25000.
    QCOMPARE(delay.value("arg").toString(), QString("--delay %"));
    QCOMPARE(delay.value("_label").toString(), QString("Frame rate"));
    QCOMPARE(delay.value("low").toString(), QString("0"));
    QCOMPARE(delay.value("high").toString(), QString("100000"));
    QCOMPARE(delay.value("default").toString(), QString("25000"));
    // The slider is labelled as a rate but sets a delay, so it has to run backwards: a higher rate
    // is a smaller delay.
    QCOMPARE(delay.value("convert").toString(), QString("invert"));
    const QXmlStreamAttributes fps = settings.value("showfps");
    QCOMPARE(fps.value("_label").toString(), QString("Show frame rate"));
    QCOMPARE(fps.value("arg-set").toString(), QString("--fps"));
    QVERIFY2(description.contains("sea") && description.contains("sunset"), qPrintable(description));
}

void tst_Install::manualPage_data()
{
    // The terms are searched for in the unformatted roff source, where a minus is written as a
    // backslash and a hyphen. The doubled backslashes here are C++ escapes, so the page itself has
    // \-\-root.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("header"); // the first line: name, section and version
    QTest::addColumn<QStringList>("terms");
    // Every mode and switch, as the page's source writes them.
    QTest::newRow("vantrel(6x)") << "share/man/man6/vantrel.6x.gz"
                                 << ".TH VANTREL 6x \"2026\" \"Vantrel " VANTREL_VERSION
                                    "\" \"XScreenSaver\""
                                 << QStringList{"/c",
                                                "/s",
                                                "/p",
                                                "\\-root",
                                                "\\-\\-root",
                                                "\\-window\\-id",
                                                "\\-\\-window\\-id",
                                                "XSCREENSAVER_WINDOW",
                                                "SIGTERM",
                                                "GL: vantrel \\-\\-root",
                                                "\\-\\-delay",
                                                "\\-\\-fps",
                                                "\\-\\-no\\-fps",
                                                "\\-\\-visual",
                                                "\\-\\-install",
                                                "\\-\\-mono",
                                                "\\-\\-help",
                                                "\\-\\-version",
                                                "vantrel\\-enable",
                                                "\\-\\-remove"};
    QTest::newRow("vantrel-enable(1)")
        << "share/man/man1/vantrel-enable.1.gz"
        << ".TH VANTREL\\-ENABLE 1 \"2026\" \"Vantrel " VANTREL_VERSION "\" \"XScreenSaver\""
        << QStringList{"\\-\\-remove",
                       "\\-\\-help",
                       "HOME",
                       "~/.xscreensaver.bak",
                       "GL: vantrel \\-\\-root",
                       "xscreensaver\\-settings",
                       ".SH EXIT STATUS"};
}

void tst_Install::manualPage()
{
    QFETCH(QString, file);
    QFETCH(QString, header);
    QFETCH(QStringList, terms);
    int exitCode = -1;
    // Unpacks to standard output and leaves the installed file as it is for the other tests.
    const QString page = run("gzip", {"-dc", prefix.filePath(file)}, &exitCode);
    QCOMPARE(exitCode, 0);
    // Section 0 is the text before the first line break, so the header must match in full, version
    // included.
    QCOMPARE(page.section('\n', 0, 0), header);
    for (const QString &term : terms)
        QVERIFY2(page.contains(term), qPrintable(term));
}

void tst_Install::desktopEntry()
{
    QFile file(prefix.filePath("share/applications/vantrel.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Split into lines, so that contains needs a whole line to match: Exec=vantrel with an
    // argument after it would not do.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QCOMPARE(lines.first(), QString("[Desktop Entry]"));
    // No argument: the settings dialog.
    QVERIFY(lines.contains("Exec=vantrel"));
    QVERIFY(lines.contains("Icon=vantrel"));
    QVERIFY(lines.contains("Type=Application"));
}

// The paths under /usr are compared only as text. Nothing there is opened, so the test does not
// need the package to be installed.
void tst_Install::mateScreenSaverEntry()
{
    QFile file(prefix.filePath("share/applications/screensavers/vantrel.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QCOMPARE(lines.first(), QString("[Desktop Entry]"));
    // As Debian's XScreenSaver modules have theirs: MATE runs them only from there.
    QVERIFY(lines.contains("Exec=/usr/libexec/xscreensaver/vantrel --root"));
    // Desktops leave out an entry whose TryExec program is absent.
    QVERIFY(lines.contains("TryExec=/usr/libexec/xscreensaver/vantrel"));
    QVERIFY(lines.contains("Categories=Screensaver;"));
    QVERIFY(lines.contains("OnlyShowIn=MATE;"));
    QVERIFY(lines.contains("Type=Application"));
    QVERIFY(lines.contains("Name=Vantrel"));
}

void tst_Install::seaPageFromEveryPlace()
{
    const QString installed =
        QFileInfo(prefix.filePath("share/doc/vantrel/sea/index.html")).absoluteFilePath();
    // The same page has to be found from two depths: the prefix lies two levels above
    // libexec/xscreensaver but one level above bin.
    QCOMPARE(SeaPage::indexFile(prefix.filePath("libexec/xscreensaver")), installed);
    QCOMPARE(SeaPage::indexFile(prefix.filePath("bin")), installed);
    const QString buildDir = QFileInfo(VANTREL_EXECUTABLE).absolutePath();
    QCOMPARE(SeaPage::indexFile(buildDir), buildDir + "/doc/sea/index.html");
    // Equal paths alone do not show that a file is there.
    QVERIFY(QFileInfo::exists(buildDir + "/doc/sea/index.html"));
}

void tst_Install::debianPackage()
{
    QTemporaryDir out;
    int exitCode = -1;
    run(CPACK_COMMAND, {"--config", VANTREL_BINARY_DIR "/CPackConfig.cmake", "-B", out.path()},
        &exitCode);
    QCOMPARE(exitCode, 0);
    // Named for the Debian release it is built for: the version alone on Debian 12.
    const QString deb = out.filePath("vantrel_" VANTREL_PACKAGE_VERSION "_amd64.deb");
    // On failure the names that cpack did write are printed, which shows a wrong version or
    // architecture at once.
    QVERIFY2(QFileInfo::exists(deb), qPrintable(QDir(out.path()).entryList().join(' ')));

    // Asks for one control field at a time. If dpkg-deb fails, the text is empty and the
    // comparison that uses it fails.
    const auto field = [&](const char *name) { return run("dpkg-deb", {"-f", deb, name}).trimmed(); };
    QCOMPARE(field("Package"), QString("vantrel"));
    QCOMPARE(field("Version"), QString(VANTREL_PACKAGE_VERSION));
    QCOMPARE(field("Architecture"), QString("amd64"));
    QCOMPARE(field("Section"), QString("x11"));
    QCOMPARE(field("Enhances"), QString("xscreensaver"));
    QCOMPARE(field("Maintainer"), QString("The Vantrel developers <vantrel@example.org>"));
    QVERIFY(field("Description").startsWith("animated sea at sunset"));
    // Worked out from the libraries the program links to.
    const QString depends = field("Depends");
    // Debian's package is built against Qt 5; a Qt 6 build names that toolkit's libraries.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    for (const char *library : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                                "libqt6openglwidgets6", "libxcb1", "libstdc++6"})
#else
    for (const char *library :
         {"libc6", "libqt5core5a", "libqt5gui5", "libqt5widgets5", "libxcb1", "libstdc++6"})
#endif
        QVERIFY2(depends.contains(QLatin1String(library)), qPrintable(depends));

    // The same files as the install tree, under /usr, owned by root.
    QStringList files;
    // Each line has mode, owner, size, date, time and path, so the path is column 5. Skipping
    // empty parts removes the padding before the size, which would otherwise shift the columns.
    for (const QString &line : run("dpkg-deb", {"-c", deb}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 6, qPrintable(line));
        QCOMPARE(columns.at(1), QString("root/root"));
        // Directories have a d in front of their mode. They are left out here as they are in
        // filesBelow.
        if (columns.at(0).startsWith('d'))
            continue;
        QVERIFY2(columns.at(5).startsWith("./usr/"), qPrintable(line));
        // The prefix ./usr/ has six characters, so ./usr/bin/vantrel becomes bin/vantrel, as
        // expectedFiles has it.
        files << columns.at(5).mid(6);
        // For a link, an arrow and the target follow the path, as columns 6 and 7.
        if (columns.at(5) == "./usr/bin/vantrel")
            QCOMPARE(columns.mid(6), QStringList({"->", "../libexec/xscreensaver/vantrel"}));
        if (columns.at(5) == "./usr/bin/vantrel-enable")
            QCOMPARE(columns.at(0), QString("-rwxr-xr-x"));
    }
    files.sort();
    QCOMPARE(files, expectedFiles());
}

void tst_Install::plasmaComponent_data()
{
    QTest::addColumn<bool>("quick"); // this build (with the QML module), or one without Qt Quick

    QTest::newRow("with the QML module") << true;
    QTest::newRow("without Qt Quick") << false;
}

// The package vantrel-plasma (the component `plasma`) holds the wallpaper beside the QML module
// whose item Sea it shows, and is empty, so not made, when there is no module.
void tst_Install::plasmaComponent()
{
    QFETCH(bool, quick);

    QTemporaryDir build, installed;
    QVERIFY(build.isValid() && installed.isValid());
    // The build under test, unless the row without Qt Quick configures a tree of its own.
    QString tree = VANTREL_BINARY_DIR;
    int exitCode = -1;
    if (quick) {
        if (!QFileInfo::exists(VANTREL_BINARY_DIR "/qml/Vantrel/qmldir"))
            QSKIP("this build has no QML module (no Qt Quick)");
    } else {
        // Configured only: the component's files are there at configure time or not at all.
        tree = build.path();
        QProcess cmake;
        // Run directly and not through run, because the checks below need both output channels,
        // whichever one the notice is printed on.
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(CMAKE_COMMAND,
                    {"-S", VANTREL_SOURCE_DIR, "-B", tree, "-DVANTREL_BUILD_TESTS=OFF",
                     QString("-DVANTREL_QT=%1").arg(QT_VERSION_MAJOR),
                     QString("-DCMAKE_DISABLE_FIND_PACKAGE_Qt%1Quick=ON").arg(QT_VERSION_MAJOR)});
        // Must come before the exit status is read, which says nothing about a process that is
        // still running.
        QVERIFY(cmake.waitForFinished(300000));
        const QByteArray said = cmake.readAll();
        QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0, said.constData());
        // One line says so.
        QCOMPARE(said.count("no package vantrel-plasma"), 1);
        QVERIFY2(said.contains("the Plasma wallpaper is not installed"), said.constData());
    }
    // Works on the merely configured tree as well, since nothing that would need building belongs
    // to this component there.
    run(CMAKE_COMMAND, {"--install", tree, "--prefix", installed.path(), "--component", "plasma"},
        &exitCode);
    QCOMPARE(exitCode, 0);
    const QStringList files = filesBelow(installed.path());
    // With no module the wallpaper must be missing too, since it would have no item to show.
    if (!quick) {
        QCOMPARE(files, QStringList());
        return;
    }
    QVERIFY2(files.contains("share/plasma/wallpapers/vantrel/metadata.json"),
             qPrintable(files.join(' ')));
    // Only the end of the path is fixed; the directory that holds the QML modules is left open.
    QVERIFY2(std::any_of(files.begin(), files.end(),
                         [](const QString &file) { return file.endsWith("/qml/Vantrel/qmldir"); }),
             qPrintable(files.join(' ')));
}

QTEST_MAIN(tst_Install)
#include "tst_install.moc"
