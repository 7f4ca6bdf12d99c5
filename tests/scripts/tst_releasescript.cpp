// scripts/release.sh in a clone of the sources: it refuses a tree with changes that are not
// committed, and a version that differs between the files that name it, before it builds
// anything; it refuses to empty a folder that is not its own, before it deletes anything; a
// step that fails shows its log. scripts/reproduce.sh --compare finds a file that only one of
// two releases holds, whichever. (CI runs the whole release through scripts/check-release.sh.)
#include <QtTest>
#include <algorithm>
#include <memory>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class tst_ReleaseScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refuses_data();
    void refuses();
    void refusesFolder_data();
    void refusesFolder();
    void showsFailingStep_data();
    void showsFailingStep();
    void comparesBothWays_data();
    void comparesBothWays();

private:
    // Runs `program` in `directory`, with `extra` added to this process's environment; its exit
    // code, -1 when it crashed or hung. What it wrote on standard error goes to `errors`, on
    // standard output to `output`.
    static int run(const QString &directory, const QString &program, const QStringList &arguments,
                   QByteArray *errors = nullptr,
                   const QProcessEnvironment &extra = QProcessEnvironment(),
                   QByteArray *output = nullptr);
    // A clone of the sources in src/ of `dir`; its path, empty when git failed.
    static QString cloneInto(const QTemporaryDir &dir);
    // Writes `text` into the file `path` (a new one, or one replaced), with its folders.
    static bool write(const QString &path, const QByteArray &text);
    // Commits the change of `file` in `clone`.
    static bool commit(const QString &clone, const QString &file);
    // What release.sh runs with in these tests: a home folder of `dir`'s, no cached Qt for
    // Windows, and a `rm` before the real one that removes nothing outside `removable` (it
    // fails with 97 instead; nothing at all when that is empty), so that a refusal that does
    // not come deletes nothing real.
    static QProcessEnvironment guarded(const QTemporaryDir &dir, const QString &removable);

    // Each test's temporary folder, and a clone of the sources in it.
    std::unique_ptr<QTemporaryDir> temporary;
    QString clone;
};

int tst_ReleaseScript::run(const QString &directory, const QString &program,
                           const QStringList &arguments, QByteArray *errors,
                           const QProcessEnvironment &extra, QByteArray *output)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A release goes where the test says, never where the user's own go.
    environment.remove("VANTREL_DIST_DIR");
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(600000);
    if (errors)
        *errors = process.readAllStandardError();
    if (output)
        *output = process.readAllStandardOutput();
    return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString tst_ReleaseScript::cloneInto(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("src/vantrel");
    return run(dir.path(), "git", {"clone", "-q", VANTREL_SOURCE_DIR, path}) == 0 ? path : QString();
}

bool tst_ReleaseScript::write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
           && file.write(text) == text.size() && file.flush();
}

bool tst_ReleaseScript::commit(const QString &clone, const QString &file)
{
    return run(clone, "git", {"add", file}) == 0
           && run(clone, "git",
                  {"-c", "user.name=Test", "-c", "user.email=test@example.org", "commit", "-qm",
                   "a change"})
                  == 0;
}

QProcessEnvironment tst_ReleaseScript::guarded(const QTemporaryDir &dir, const QString &removable)
{
    QProcessEnvironment environment;
    const QString home = dir.filePath("home/user");
    const QString bin = dir.filePath("guard");
    if (!QDir().mkpath(home) || !QDir().mkpath(bin))
        return environment;
    QFile rm(bin + "/rm");
    if (!rm.open(QIODevice::WriteOnly))
        return environment;
    rm.write("#!/bin/sh\n"
             "for a; do\n"
             "    case $a in -*) continue ;; esac\n"
             "    case $(realpath -m -- \"$a\") in\n"
             "        \"${VANTREL_TEST_REMOVABLE:-/nothing may be removed}\"/?*) ;;\n"
             "        *) echo \"guard: rm refused $a\" >&2; exit 97 ;; esac\n"
             "done\n"
             "exec /bin/rm \"$@\"\n");
    rm.close();
    rm.setPermissions(rm.permissions() | QFileDevice::ExeOwner);
    environment.insert("VANTREL_TEST_REMOVABLE",
                       removable.isEmpty() ? QString() : QFileInfo(removable).canonicalFilePath());
    environment.insert("PATH", bin + ":" + qEnvironmentVariable("PATH"));
    environment.insert("HOME", home);
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    environment.insert("VANTREL_QT_CACHE", home + "/.cache/vantrel");
    return environment;
}

void tst_ReleaseScript::initTestCase()
{
    if (!QFileInfo::exists(VANTREL_SOURCE_DIR "/.git"))
        QSKIP("the sources are not a git clone (a release's tarball): release.sh needs one");
}

void tst_ReleaseScript::init()
{
    temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(temporary->isValid());
    clone = cloneInto(*temporary);
    QVERIFY(!clone.isEmpty());
}

void tst_ReleaseScript::refuses_data()
{
    QTest::addColumn<QString>("file");      // the file changed, relative to the clone
    QTest::addColumn<QByteArray>("before"); // its text replaced; empty: a new file
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QByteArray>("said"); // what the refusal must name

    const QByteArray version = VANTREL_VERSION;
    QTest::newRow("a file not committed") << "notes.txt" << QByteArray() << QByteArray("to do\n")
                                          << false << QByteArray("changes that are not committed");
    QTest::newRow("a change not committed")
        << "README.md" << QByteArray("# Vantrel") << QByteArray("# Vantrel, changed") << false
        << QByteArray("changes that are not committed");
    QTest::newRow("the changelog's newest entry")
        << "CHANGELOG.md"
        << "## [" + version + "]" << QByteArray("## [9.9.9]") << true
        << QByteArray("CHANGELOG.md says version 9.9.9");
    QTest::newRow("the Debian changelog")
        << "resources/debian/changelog"
        << "vantrel (" + version + ")" << QByteArray("vantrel (9.9.9)") << true
        << QByteArray("resources/debian/changelog says version 9.9.9");
    QTest::newRow("the package named in the README")
        << "README.md"
        << "vantrel_" + version + "_amd64" << QByteArray("vantrel_9.9.9_amd64") << true
        << QByteArray("README.md says version 9.9.9");
    QTest::newRow("a plugin's metadata.json")
        << "plugin/metadata.json" << QByteArray()
        << QByteArray("{\n    \"KPlugin\": {\n        \"Version\": \"9.9.9\"\n    }\n}\n") << true
        << QByteArray("plugin/metadata.json says version 9.9.9");
}

void tst_ReleaseScript::refuses()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, committed);
    QFETCH(QByteArray, said);

    QByteArray errors;
    const QString path = clone + "/" + file;
    QByteArray text;
    if (!before.isEmpty()) {
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        text = original.readAll();
        QVERIFY2(text.contains(before), before.constData());
        text.replace(text.indexOf(before), before.size(), after);
    } else {
        text = after;
    }
    QVERIFY(write(path, text));
    if (committed)
        QVERIFY(commit(clone, file));

    QCOMPARE(run(clone, "bash", {clone + "/scripts/release.sh"}, &errors), 1);
    QVERIFY2(errors.contains(said), errors.constData());
    QVERIFY2(errors.contains("release: "), errors.constData());
    // Refused before anything was made.
    QVERIFY(!QFileInfo::exists(clone + "/dist"));
    QVERIFY(!QFileInfo::exists(clone + "/build-release"));
}

void tst_ReleaseScript::refusesFolder_data()
{
    QTest::addColumn<QString>("dist");     // VANTREL_DIST_DIR; a path below the temporary folder
                                           // with "%1" for it, "%h" for the home folder, "%s" for
                                           // the clone; empty: the default dist/
    QTest::addColumn<QString>("existing"); // a folder made first, with a file in it, "%1" etc.
    QTest::addColumn<QByteArray>("said");  // what the one line names

    QTest::newRow("/") << "/" << QString() << QByteArray("refusing / as a folder to empty: it is /");
    QTest::newRow("the home folder") << "%h" << QString() << QByteArray("it is the home folder");
    QTest::newRow("the home folder, with a slash")
        << "%h/" << QString() << QByteArray("it is the home folder");
    QTest::newRow("a folder that holds the home folder")
        << "%1/home" << QString() << QByteArray("it holds the home folder");
    QTest::newRow("the source tree") << "%s" << QString() << QByteArray("it is the source tree");
    QTest::newRow("the source tree, by a relative path")
        << "%s/scripts/.." << QString() << QByteArray("it is the source tree");
    QTest::newRow("a folder that holds the source tree")
        << "%1/src" << QString() << QByteArray("it holds the source tree");
    QTest::newRow("an existing folder without the mark")
        << "%1/mine"
        << "%1/mine" << QByteArray("holds no .vantrel-release");
    QTest::newRow("a folder of the source tree")
        << "%s/scripts" << QString() << QByteArray("holds no .vantrel-release");
    QTest::newRow("the work folder without the mark")
        << QString() << "%s/build-release"
        << QByteArray("build-release as a folder to empty: it exists but holds no .vantrel-release");
}

void tst_ReleaseScript::refusesFolder()
{
    QFETCH(QString, dist);
    QFETCH(QString, existing);
    QFETCH(QByteArray, said);

    const QTemporaryDir &dir = *temporary;
    // Nothing may be removed before a refusal.
    QProcessEnvironment extra = guarded(dir, QString());
    QVERIFY(extra.contains("HOME"));
    const QString home = extra.value("HOME");
    const auto expand = [&](QString path) {
        return path.replace("%1", dir.path()).replace("%h", home).replace("%s", clone);
    };
    if (!dist.isEmpty())
        extra.insert("VANTREL_DIST_DIR", expand(dist));
    // What must stay: a file in the home folder, in the clone, and in the folder made first.
    QStringList kept = {home + "/.profile", clone + "/README.md", clone + "/scripts/lib.sh"};
    if (!existing.isEmpty())
        kept << expand(existing) + "/mine.txt";
    for (const QString &path : kept)
        QVERIFY(QFileInfo::exists(path) || write(path, "kept\n"));

    QByteArray errors, output;
    QCOMPARE(run(clone, "bash", {clone + "/scripts/release.sh"}, &errors, extra, &output), 2);
    QVERIFY2(errors.startsWith("release: refusing "), errors.constData());
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY2(errors.contains(said), errors.constData());
    QVERIFY2(output.isEmpty(), output.constData());
    // Nothing deleted, nothing made.
    for (const QString &path : kept)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    if (dist.isEmpty())
        QVERIFY(!QFileInfo::exists(clone + "/dist"));
    if (existing.isEmpty())
        QVERIFY(!QFileInfo::exists(clone + "/build-release"));
}

void tst_ReleaseScript::showsFailingStep_data()
{
    QTest::addColumn<QByteArray>("broken"); // added to the end of CMakeLists.txt
    QTest::addColumn<QByteArray>("step");   // the step the release names as failed
    QTest::addColumn<QString>("log");       // its log, in build-release/

    QTest::newRow("cmake's configuration")
        << QByteArray("message(FATAL_ERROR \"stopped here on purpose\")\n")
        << QByteArray("cmake's configuration failed") << "configure.log";
    // A target of the top folder, which the build starts first.
    QTest::newRow("the build") << QByteArray(
        "add_custom_target(broken ALL COMMAND sh -c \"echo stopped here on purpose; exit 1\")\n")
                               << QByteArray("the build failed") << "build.log";
}

void tst_ReleaseScript::showsFailingStep()
{
    // The release's Linux build is Qt 5's; without it every build stops at cmake's search for Qt.
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/cmake/Qt5/Qt5Config.cmake")))
        QSKIP("release.sh builds against Qt 5, whose development files (qtbase5-dev) are not installed "
              "here");
    QFETCH(QByteArray, broken);
    QFETCH(QByteArray, step);
    QFETCH(QString, log);

    const QTemporaryDir &dir = *temporary;
    QFile lists(clone + "/CMakeLists.txt");
    QVERIFY(lists.open(QIODevice::ReadOnly));
    QVERIFY(write(clone + "/CMakeLists.txt", lists.readAll() + broken));
    QVERIFY(commit(clone, "CMakeLists.txt"));
    const QProcessEnvironment extra = guarded(dir, clone);
    QVERIFY(extra.contains("HOME"));

    QByteArray errors;
    QCOMPARE(run(clone, "bash", {clone + "/scripts/release.sh"}, &errors, extra), 1);
    QVERIFY2(errors.contains(step), errors.constData());
    // The log's own words, from the tool that failed.
    QVERIFY2(errors.contains("stopped here on purpose"), errors.constData());
    QVERIFY2(errors.contains(QFile::encodeName(clone + "/build-release/" + log)), errors.constData());
    QVERIFY(QFileInfo::exists(clone + "/build-release/" + log));
    // The folders it made carry its mark, so that the next run may empty them.
    QVERIFY(QFileInfo::exists(clone + "/dist/.vantrel-release"));
    QVERIFY(QFileInfo::exists(clone + "/build-release/.vantrel-release"));
}

void tst_ReleaseScript::comparesBothWays_data()
{
    QTest::addColumn<QStringList>("first");  // files of the first clone, "path=text"
    QTest::addColumn<QStringList>("second"); // of the second
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("said"); // lines it must print, "%1"/"%2" for the clones

    const QString scr = "build-release/vantrel-1/build-win-x86_64/app/Vantrel.scr";
    QTest::newRow("the same") << QStringList{"dist/a.tar.gz=a", "dist/b.deb=b", scr + "=p"}
                              << QStringList{"dist/a.tar.gz=a", "dist/b.deb=b", scr + "=p"} << 0
                              << QStringList{"reproduce: same: a.tar.gz (1 bytes)",
                                             "reproduce: same: b.deb (1 bytes)",
                                             "reproduce: same: build-win-x86_64-Vantrel.scr (1 bytes)"};
    QTest::newRow("a file only in the first")
        << QStringList{"dist/a.tar.gz=a", "dist/b.deb=b"} << QStringList{"dist/a.tar.gz=a"} << 1
        << QStringList{"reproduce: ONLY IN %1: dist/b.deb", "reproduce: same: a.tar.gz (1 bytes)"};
    QTest::newRow("a file only in the second")
        << QStringList{"dist/a.tar.gz=a"} << QStringList{"dist/a.tar.gz=a", "dist/b.deb=b"} << 1
        << QStringList{"reproduce: ONLY IN %2: dist/b.deb", "reproduce: same: a.tar.gz (1 bytes)"};
    QTest::newRow("a Vantrel.scr only in the second")
        << QStringList{"dist/a.tar.gz=a"} << QStringList{"dist/a.tar.gz=a", scr + "=p"} << 1
        << QStringList{"reproduce: ONLY IN %2: " + scr};
    QTest::newRow("a file that differs")
        << QStringList{"dist/a.tar.gz=a"} << QStringList{"dist/a.tar.gz=b"} << 1
        << QStringList{"reproduce: DIFFERENT: a.tar.gz"};
}

void tst_ReleaseScript::comparesBothWays()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(int, status);
    QFETCH(QStringList, said);

    const QTemporaryDir &dir = *temporary;
    const QString clones[] = {dir.filePath("a"), dir.filePath("elsewhere/b")};
    const QStringList files[] = {first, second};
    for (int k = 0; k < 2; ++k) {
        // Each clone's dist/ as release.sh leaves it, with its mark (never compared).
        for (const QString &entry : files[k] + QStringList{"dist/.vantrel-release="})
            QVERIFY(write(clones[k] + "/" + entry.section('=', 0, 0), entry.section('=', 1).toUtf8()));
    }
    QByteArray errors, output;
    QCOMPARE(run(dir.path(), "bash",
                 {VANTREL_SOURCE_DIR "/scripts/reproduce.sh", "--compare", clones[0], clones[1]},
                 &errors, QProcessEnvironment(), &output),
             status);
    // Each line it must print starts a line of its output.
    const QStringList lines = QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
    for (QString line : said) {
        line = line.replace("%1", clones[0]).replace("%2", clones[1]);
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const QString &printed) { return printed.startsWith(line); });
        QVERIFY2(found, qPrintable(line + "\nnot among:\n" + output + errors));
    }
    QVERIFY2(!output.contains(".vantrel-release"), output.constData());
}

QTEST_MAIN(tst_ReleaseScript)
#include "tst_releasescript.moc"
