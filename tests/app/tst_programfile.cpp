// The Windows program files as files: Vantrel.scr for 32-bit Windows and the 64-bit one the
// wine tests run. Each is a GUI program whose only resources are the icon group IDI_ICON1, the
// name the screen-saver settings show (string 1) and the version block, all in US English. The
// builds are named by VANTREL_WINDOWS_BUILD (64-bit) and VANTREL_WINDOWS32_BUILD (32-bit); a
// build that is not named shows as a skipped row.
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

class tst_ProgramFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void header_data();
    void header();
    void resources_data();
    void resources();
    void icon_data();
    void icon();
    void version_data();
    void version();
    void name_data();
    void name();
};

namespace {

const char *const buildVariable[] = {"VANTREL_WINDOWS32_BUILD", "VANTREL_WINDOWS_BUILD"};

// One row per architecture, always; init() skips the row of a build that is not named.
void addBuildRows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wide");
    for (const bool wide : {false, true}) {
        const QString build = qEnvironmentVariable(buildVariable[wide]);
        QTest::newRow(wide ? "64-bit" : "32-bit") << build + "/app/Vantrel.scr" << wide;
    }
}

QByteArray wrestool(const QStringList &arguments)
{
    QProcess tool;
    tool.start("wrestool", arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QByteArray();
    return tool.readAllStandardOutput();
}

// One node of a version block: a key, a value and children, each aligned to 4 bytes.
struct VersionNode
{
    QString key;
    QByteArray value;
    QList<VersionNode> children;
};

int align4(int n)
{
    return (n + 3) & ~3;
}

VersionNode parseVersionNode(const QByteArray &data, int at)
{
    VersionNode node;
    const auto u16 = [&](int pos) { return qFromLittleEndian<quint16>(data.constData() + pos); };
    const int length = u16(at);
    const int valueLength = u16(at + 2);
    const bool text = u16(at + 4) == 1;
    int pos = at + 6;
    while (pos + 1 < data.size() && u16(pos) != 0) {
        node.key += QChar(u16(pos));
        pos += 2;
    }
    pos = align4(pos + 2);
    // Text values count UTF-16 units (with the terminator), binary ones bytes.
    const int valueBytes = text ? 2 * valueLength : valueLength;
    node.value = data.mid(pos, valueBytes);
    pos = align4(pos + valueBytes);
    while (pos < at + length && pos + 6 <= data.size()) {
        const VersionNode child = parseVersionNode(data, pos);
        node.children << child;
        pos = align4(pos + qMax(6, int(u16(pos))));
    }
    return node;
}

QString text(const QByteArray &utf16)
{
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()),
                                   utf16.size() / 2);
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

} // namespace

void tst_ProgramFile::initTestCase()
{
    // Every run that has a Windows build has the 64-bit one; a 32-bit one alone is a mistake.
    if (qEnvironmentVariableIsEmpty("VANTREL_WINDOWS_BUILD")
        && !qEnvironmentVariableIsEmpty("VANTREL_WINDOWS32_BUILD"))
        QFAIL("VANTREL_WINDOWS32_BUILD is set, VANTREL_WINDOWS_BUILD is not");
    if (qEnvironmentVariableIsEmpty(buildVariable[0]) && qEnvironmentVariableIsEmpty(buildVariable[1]))
        QSKIP("VANTREL_WINDOWS_BUILD and VANTREL_WINDOWS32_BUILD name no Windows build "
              "(scripts/windows.sh)");
}

void tst_ProgramFile::init()
{
    const bool wide = QByteArray(QTest::currentDataTag()) == "64-bit";
    if (qEnvironmentVariableIsEmpty(buildVariable[wide]))
        QSKIP(qPrintable(QString("%1 names no build (scripts/windows.sh)").arg(buildVariable[wide])));
}

void tst_ProgramFile::header_data()
{
    addBuildRows();
}

void tst_ProgramFile::header()
{
    QFETCH(QString, path);
    QFETCH(bool, wide);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray pe = file.read(4096);
    const auto u16 = [&](int pos) { return qFromLittleEndian<quint16>(pe.constData() + pos); };
    QCOMPARE(pe.left(2), QByteArray("MZ"));
    const int header = int(qFromLittleEndian<quint32>(pe.constData() + 0x3c));
    QCOMPARE(pe.mid(header, 4), QByteArray("PE\0\0", 4));
    // The machine, then the optional header's magic: PE32 for i386, PE32+ for x86-64.
    QCOMPARE(u16(header + 4), quint16(wide ? 0x8664 : 0x14c));
    const int optional = header + 24;
    QCOMPARE(u16(optional), quint16(wide ? 0x20b : 0x10b));
    // The subsystem: 2 is the Windows GUI, 3 would be a console program.
    QCOMPARE(u16(optional + 68), quint16(2));
}

void tst_ProgramFile::resources_data()
{
    addBuildRows();
}

void tst_ProgramFile::resources()
{
    QFETCH(QString, path);
    QVERIFY2(!QStandardPaths::findExecutable("wrestool").isEmpty(),
             "wrestool (icoutils) is not installed");
    // Type, name and language of every resource: five icon images, the first block of strings,
    // the icon group, the version.
    QStringList found;
    for (const QString &line :
         QString::fromLocal8Bit(wrestool({"-l", path})).split('\n', Qt::SkipEmptyParts))
        found << line.section(" [", 0, 0);
    const QStringList expected{
        "--type=3 --name=1 --language=1033",
        "--type=3 --name=2 --language=1033",
        "--type=3 --name=3 --language=1033",
        "--type=3 --name=4 --language=1033",
        "--type=3 --name=5 --language=1033",
        "--type=6 --name=1 --language=1033",
        "--type=14 --name='IDI_ICON1' --language=1033",
        "--type=16 --name=1 --language=1033",
    };
    QCOMPARE(found, expected);
}

void tst_ProgramFile::icon_data()
{
    addBuildRows();
}

void tst_ProgramFile::icon()
{
    QFETCH(QString, path);
    QFile file(QStringLiteral(VANTREL_ICON_FILE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ico = file.readAll();
    const auto u32 = [&](int pos) { return int(qFromLittleEndian<quint32>(ico.constData() + pos)); };
    const int count = qFromLittleEndian<quint16>(ico.constData() + 4);
    QCOMPARE(count, 5);
    // The group lists the icon file's entries in its order, each naming image i + 1 instead
    // of giving a file offset; each image is the icon file's image, byte for byte.
    QByteArray group = ico.left(6);
    for (int i = 0; i < count; ++i) {
        const int entry = 6 + 16 * i;
        group += ico.mid(entry, 12);
        char id[2];
        qToLittleEndian(quint16(i + 1), id);
        group += QByteArray(id, 2);
        const QByteArray image = wrestool(
            {"-x", "--raw", "--type=3", "--name=" + QString::number(i + 1), path});
        QVERIFY2(image == ico.mid(u32(entry + 12), u32(entry + 8)), qPrintable(QString::number(i)));
    }
    QCOMPARE(wrestool({"-x", "--raw", "--type=14", "--name=IDI_ICON1", path}), group);
}

void tst_ProgramFile::version_data()
{
    addBuildRows();
}

void tst_ProgramFile::version()
{
    QFETCH(QString, path);
    const QByteArray data = wrestool({"-x", "--raw", "--type=16", path});
    QVERIFY(data.size() > 92);
    const VersionNode root = parseVersionNode(data, 0);
    QCOMPARE(root.key, QString("VS_VERSION_INFO"));

    // VS_FIXEDFILEINFO, one 32-bit word after another.
    QCOMPARE(root.value.size(), 52);
    QVector<quint32> fixed;
    for (int i = 0; i < 13; ++i)
        fixed << qFromLittleEndian<quint32>(root.value.constData() + 4 * i);
    QCOMPARE(fixed[0], 0xfeef04bdu);
    // The project's version twice (file, product), each as major << 16 | minor, patch << 16.
    const QStringList parts = QString(VANTREL_VERSION).split('.');
    QCOMPARE(parts.size(), 3);
    const quint32 high = parts[0].toUInt() << 16 | parts[1].toUInt();
    const quint32 low = parts[2].toUInt() << 16;
    const QVector<quint32> expected{high, low, high, low, 0x3f, 0, 0x4, 0x1, 0, 0, 0};
    QCOMPARE(fixed.mid(2), expected);

    QMap<QString, const VersionNode *> blocks;
    for (const VersionNode &child : root.children)
        blocks[child.key] = &child;
    QCOMPARE(blocks.keys(), (QStringList{"StringFileInfo", "VarFileInfo"}));
    const VersionNode *strings = blocks["StringFileInfo"];
    QCOMPARE(strings->children.size(), 1);
    QCOMPARE(strings->children[0].key, QString("040904b0"));
    QStringList entries;
    for (const VersionNode &entry : strings->children[0].children)
        entries << entry.key + "=" + text(entry.value);
    const QString version = QString(VANTREL_VERSION) + ".0";
    QCOMPARE(entries, (QStringList{"CompanyName=", "FileDescription=", "FileVersion=" + version,
                                   "LegalCopyright=", "OriginalFilename=Vantrel.scr",
                                   "ProductName=Vantrel", "ProductVersion=" + version}));
    const VersionNode *variables = blocks["VarFileInfo"];
    QCOMPARE(variables->children.size(), 1);
    QCOMPARE(variables->children[0].key, QString("Translation"));
    // Language 0x0409, code page 1200 (0x04b0).
    QCOMPARE(variables->children[0].value, QByteArray("\x09\x04\xb0\x04", 4));
}

void tst_ProgramFile::name_data()
{
    addBuildRows();
}

void tst_ProgramFile::name()
{
    QFETCH(QString, path);
    // Block 1 holds strings 0 to 15, each a length in UTF-16 units and then its text: only
    // string 1 has any, the name the screen-saver settings list.
    const QByteArray block = wrestool({"-x", "--raw", "--type=6", "--name=1", path});
    QStringList strings;
    for (int pos = 0; pos + 2 <= block.size();) {
        const int length = qFromLittleEndian<quint16>(block.constData() + pos);
        strings << text(block.mid(pos + 2, 2 * length));
        pos += 2 + 2 * length;
    }
    QStringList expected{QString(), "Vantrel"};
    while (expected.size() < 16)
        expected << QString();
    QCOMPARE(strings, expected);
}

QTEST_MAIN(tst_ProgramFile)
#include "tst_programfile.moc"
