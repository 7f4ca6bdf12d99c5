// The page about how the sea is made, as the About box finds it: the copy shipped beside the
// program or installed with it, else the copy the program carries, written out for the user.
#include "SeaPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class tst_SeaPage : public QObject
{
    Q_OBJECT

private slots:
    void writeOutGivesThePage();
    void writeOutKeepsWhatIsThere_data();
    void writeOutKeepsWhatIsThere();
    void writeOutThatCannotWrite();
    void indexFile_data();
    void indexFile();
};

namespace {

// The folder the page comes from, named by the build. What is written out is measured against
// these files.
const QDir source(QStringLiteral(VANTREL_SEA_PAGE_SOURCE));

// Gives a marker text for a file that cannot be opened, so that a missing file is not taken for an
// empty one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// False for a short write too. The file is closed on return, so the bytes are there for whatever
// reads it next; the folder must exist already.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void tst_SeaPage::writeOutGivesThePage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither a nor b exists yet, so writeOut() has to make the whole path.
    const QString target = dir.filePath(QStringLiteral("a/b"));
    QCOMPARE(SeaPage::writeOut(target), target + QStringLiteral("/index.html"));
    // Every file of the page, byte for byte, and nothing else.
    const QStringList files = source.entryList(QDir::Files, QDir::Name);
    // Keeps the comparison honest: a wrong source folder would give an empty list, and two empty
    // lists are equal.
    QVERIFY(files.contains(QStringLiteral("index.html")) && files.size() > 1);
    // Both lists are sorted by name, so they can be compared entry by entry.
    QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name), files);
    for (const QString &name : files)
        QVERIFY2(bytesOf(QDir(target).filePath(name)) == bytesOf(source.filePath(name)),
                 qPrintable(name));
}

void tst_SeaPage::writeOutKeepsWhatIsThere_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("the same bytes: left alone")
        << bytesOf(source.filePath(QStringLiteral("index.html"))) << false;
    QTest::newRow("an older page: replaced") << QByteArray("<html>an older page</html>") << true;
    // A file that exists but holds nothing counts as different and is filled, not taken as done.
    QTest::newRow("empty: replaced") << QByteArray() << true;
}

void tst_SeaPage::writeOutKeepsWhatIsThere()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, rewritten);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString index = dir.filePath(QStringLiteral("index.html"));
    QVERIFY(writeFile(index, before));
    // A time stamp of its own tells a rewrite from a file left alone.
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        // setFileTime() needs an open file, and the block closes it again before writeOut() looks
        // at it.
        QFile file(index);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QCOMPARE(SeaPage::writeOut(dir.path()), index);
    QCOMPARE(bytesOf(index), bytesOf(source.filePath(QStringLiteral("index.html"))));
    // The stamp lies three days back, so even a coarse file system clock tells the two cases
    // apart: a rewritten file carries the present time, an untouched one still has the stamp.
    QCOMPARE(QFileInfo(index).lastModified().toUTC() != stamp, rewritten);
}

void tst_SeaPage::writeOutThatCannotWrite()
{
    // A folder below a plain file cannot be made, whoever runs the test.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    QCOMPARE(SeaPage::writeOut(dir.filePath(QStringLiteral("file/sea"))), QString());
    QCOMPARE(SeaPage::writeOut(QString()), QString());
}

// Paths are relative to the temporary root of each row. The row order follows the search: beside
// the program, installed, and then the copy the program carries.
void tst_SeaPage::indexFile_data()
{
    QTest::addColumn<QString>("shipped");
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<bool>("dataWritable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside the program") << "bin/doc/sea"
                                        << "bin" << true << "bin/doc/sea/index.html";
    QTest::newRow("installed, seen from bin") << "share/doc/vantrel/sea"
                                              << "bin" << true << "share/doc/vantrel/sea/index.html";
    // From libexec/xscreensaver the root is two levels up, from bin only one, and the same share
    // folder has to be found from both.
    QTest::newRow("installed, seen from the module folder")
        << "share/doc/vantrel/sea"
        << "libexec/xscreensaver" << true << "share/doc/vantrel/sea/index.html";
    QTest::newRow("the program alone") << QString() << "bin" << true << "data/index.html";
    // With no page anywhere and no way to write one, the answer is still the path beside the
    // program, although no file is there.
    QTest::newRow("alone, nowhere to write") << QString() << "bin" << false << "bin/doc/sea/index.html";
}

void tst_SeaPage::indexFile()
{
    QFETCH(QString, shipped);
    QFETCH(QString, programDir);
    QFETCH(bool, dataWritable);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkpath(programDir));
    if (!shipped.isEmpty()) {
        QVERIFY(root.mkpath(shipped));
        QVERIFY(writeFile(root.filePath(shipped + QStringLiteral("/index.html")), "shipped"));
    }
    // A plain file, so that file/data cannot be created below it. The row without a writable data
    // folder depends on this, and unlike missing permissions it also stops an administrator.
    QVERIFY(writeFile(root.filePath(QStringLiteral("file")), "x"));
    const QString data = root.filePath(dataWritable ? QStringLiteral("data")
                                                    : QStringLiteral("file/data"));
    // Called with the program's folder and the data folder as arguments, so neither the place of
    // this test program nor the user's real data folder plays a part.
    QCOMPARE(SeaPage::indexFile(root.filePath(programDir), data), root.filePath(expected));
    // The carried copy is written only when no shipped one is found.
    QCOMPARE(QFileInfo::exists(root.filePath(QStringLiteral("data"))),
             shipped.isEmpty() && dataWritable);
}

QTEST_MAIN(tst_SeaPage)
#include "tst_seapage.moc"
