// scripts/release.sh in a clone of the sources: it refuses a tree with changes that are not
// committed, and a version that differs between the files that name it, before it builds
// anything. (CI runs the whole release through scripts/check-release.sh.)
#include <QtTest>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class tst_ReleaseScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refuses_data();
    void refuses();

private:
    // Runs `program` in `directory`; its exit code, -1 when it crashed or hung. What it wrote
    // on standard error goes to `errors`.
    static int run(const QString &directory, const QString &program, const QStringList &arguments,
                   QByteArray *errors = nullptr);
};

int tst_ReleaseScript::run(const QString &directory, const QString &program,
                           const QStringList &arguments, QByteArray *errors)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(300000);
    if (errors)
        *errors = process.readAllStandardError();
    return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void tst_ReleaseScript::initTestCase()
{
    if (!QFileInfo::exists(VANTREL_SOURCE_DIR "/.git"))
        QSKIP("the sources are not a git clone (a release's tarball): release.sh needs one");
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

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString clone = dir.filePath("vantrel");
    QCOMPARE(run(dir.path(), "git", {"clone", "-q", VANTREL_SOURCE_DIR, clone}), 0);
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
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile changed(path);
    QVERIFY(changed.open(QIODevice::WriteOnly));
    QCOMPARE(changed.write(text), qint64(text.size()));
    changed.close();
    if (committed) {
        QCOMPARE(run(clone, "git", {"add", file}), 0);
        QCOMPARE(run(clone, "git",
                     {"-c", "user.name=Test", "-c", "user.email=test@example.org", "commit", "-qm",
                      "a change"}),
                 0);
    }

    QCOMPARE(run(clone, "bash", {clone + "/scripts/release.sh"}, &errors), 1);
    QVERIFY2(errors.contains(said), errors.constData());
    QVERIFY2(errors.contains("release: "), errors.constData());
    // Refused before anything was made.
    QVERIFY(!QFileInfo::exists(clone + "/dist"));
    QVERIFY(!QFileInfo::exists(clone + "/build-release"));
}

QTEST_MAIN(tst_ReleaseScript)
#include "tst_releasescript.moc"
