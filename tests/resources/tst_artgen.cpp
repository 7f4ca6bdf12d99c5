/*
 * Runs the artwork generator once into a temporary directory, then compares what it wrote with the
 * committed artwork, first by file list and then byte for byte. initTestCase does that run and the
 * comparing slots read its output directory; if it fails, Qt Test does not run them. One further
 * test starts the generator with no arguments and expects a non-zero exit code.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The generator paints exactly the committed artwork: running it again gives
// the same bytes, so the pictures can always be rebuilt from source.
class tst_ArtGen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTheFullSet();
    void reproduces_data();
    void reproduces();
    void refusesMissingArgument();

private:
    QTemporaryDir output;
};

namespace {

QStringList files(const QString &root)
{
    QStringList list;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        list.append(QDir(root).relativeFilePath(it.next()));
    // The iterator promises no order, so both this list and outputs() are sorted before they are
    // compared.
    list.sort();
    return list;
}

QByteArray read(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened looks like an empty one; reproduces() rejects both before
    // comparing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList outputs()
{
    QStringList list{QStringLiteral("VantrelBack.png"), QStringLiteral("Vantrel.png"),
                     QStringLiteral("vantrel.ico")};
    for (int n : {16, 24, 32, 48, 64, 128, 256})
        list.append(QStringLiteral("icons/hicolor/%1x%1/apps/vantrel.png").arg(n));
    list.sort();
    return list;
}

} // namespace

void tst_ArtGen::initTestCase()
{
    QVERIFY(output.isValid());
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedChannels);
    gen.start(QStringLiteral(VANTREL_ARTGEN), {output.path() + QStringLiteral("/art")});
    // -1 waits without a time limit. The result is also false when the program could not be
    // started.
    QVERIFY(gen.waitForFinished(-1));
    QCOMPARE(gen.exitStatus(), QProcess::NormalExit);
    QCOMPARE(gen.exitCode(), 0);
}

void tst_ArtGen::writesTheFullSet()
{
    QCOMPARE(files(output.path() + QStringLiteral("/art")), outputs());
}

void tst_ArtGen::reproduces_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &f : outputs())
        QTest::newRow(qPrintable(f)) << f;
}

void tst_ArtGen::reproduces()
{
    QFETCH(QString, file);
    const QByteArray fresh = read(output.path() + QStringLiteral("/art/") + file);
    const QByteArray committed = read(QStringLiteral(VANTREL_ART_DIR "/") + file);
    QVERIFY(!fresh.isEmpty());
    QVERIFY(!committed.isEmpty());
    QCOMPARE(fresh.size(), committed.size());
    QVERIFY2(fresh == committed, qPrintable(file + QStringLiteral(" differs from the committed file")));
}

void tst_ArtGen::refusesMissingArgument()
{
    QProcess gen;
    gen.start(QStringLiteral(VANTREL_ARTGEN), QStringList());
    QVERIFY(gen.waitForFinished(-1));
    QVERIFY(gen.exitCode() != 0);
}

QTEST_GUILESS_MAIN(tst_ArtGen)
#include "tst_artgen.moc"
