/*
 * Feeds whole settings files, as bytes in memory, to XScreenSaverFile and compares the complete
 * text that comes back, so a blank or comment changed by the way fails too. A row of edits is a
 * chain of three files: as found, with Vantrel, and with Vantrel taken out again; each is parsed
 * afresh before the next step. A row of refuses is a file that cannot be understood, where
 * problem() must name the place and both edits must return the input unchanged.
 */
#include "XScreenSaverFile.h"

#include <QtTest>

// Files as XScreenSaver's own tools and people write them, with Vantrel added and taken out.
class tst_XScreenSaverFile : public QObject
{
    Q_OBJECT

private slots:
    void edits_data();
    void edits();
    void refuses_data();
    void refuses();
};

namespace {

// Goes into the new entry as it stands. Entries already in a file are recognised by the program
// name at the end of the path, not by this whole text.
const QByteArray command = "/usr/libexec/xscreensaver/vantrel --root";

// The tail of a programs setting as xscreensaver-settings writes it.
const QByteArray written = "# XScreenSaver Preferences File\n"
                           "mode:\t\tone\n"
                           "selected:\t2\n"
                           "\n"
                           "programs:\t\t\t\t\t\t\t\t      \\\n"
                           "  GL: \t\t\t\tgears --root\t\t\t\t    \\n\\\n"
                           "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
                           "  GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\\\n"
                           "\n"
                           "\n"
                           "pointerHysteresis:  10\n";

} // namespace

void tst_XScreenSaverFile::edits_data()
{
    // The file, the file with Vantrel, and that one without Vantrel again.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("enabled");
    QTest::addColumn<QByteArray>("removed");
    // In these literals a doubled backslash with n is the two characters that end an entry, and a
    // doubled backslash before a line break carries the setting on to the next line. The new entry
    // goes behind the last one, ahead of the blank lines.
    QByteArray withVantrel = written;
    withVantrel.replace("squirtorus --root\t\t\t    \\n\\\n",
                        "squirtorus --root\t\t\t    \\n\\\n  GL: " + command + " \\n\\\n");
    QTest::newRow("written by xscreensaver-settings") << written << withVantrel << written;
    const QByteArray odd = "! a comment\n"
                           "   # another one\n"
                           "timeout :   0:10:00   \n"
                           "programs:  maze -root \\n  GL: gears --root \\n\n"
                           "\n"
                           "*lock:\tFalse\n";
    QByteArray oddWith = odd;
    // The two entries on one line stay there; only the new one gets a line of its own, which needs
    // the added continuation.
    oddWith.replace("GL: gears --root \\n", "GL: gears --root \\n\\\n  GL: " + command + " \\n");
    QTest::newRow("one line, comments, odd blanks") << odd << oddWith << odd;
    // gears has no end mark, so enabling has to add one before another entry can follow. Removing
    // leaves the mark in place, so the last file is the first plus that mark and not the first
    // itself.
    const QByteArray unended = "programs: maze -root \\n\\\n   gears --root";
    QTest::newRow("last entry without its \\n")
        << unended << unended + " \\n\\\n  GL: " + command + " \\n"
        << unended + " \\n";
    // Empty input becomes a file with one setting; taking out its only entry drops the setting as
    // well and leaves nothing.
    QTest::newRow("no file") << QByteArray() << "programs:  GL: " + command + " \\n\n" << QByteArray();
    // The last line has no line break, and the new setting needs a line of its own. The break
    // added for it stays after the removal.
    QTest::newRow("no programs setting")
        << QByteArray("mode:\tone\nlock: False")
        << "mode:\tone\nlock: False\nprograms:  GL: " + command + " \\n\n"
        << QByteArray("mode:\tone\nlock: False\n");
    // An empty setting is filled where it stands, not added a second time at the end. Removing
    // then takes the whole line, so the empty setting does not come back.
    QTest::newRow("an empty programs setting")
        << QByteArray("mode: one\nprograms:\nlock: True\n")
        << "mode: one\nprograms:  GL: " + command + " \\n\nlock: True\n"
        << QByteArray("mode: one\nlock: True\n");
    // The class prefix does not hide the setting: the entry joins it, and the prefix is kept.
    QTest::newRow("named with the class")
        << QByteArray("XScreenSaver.programs: qix -root \\n\n")
        << "XScreenSaver.programs: qix -root \\n\\\n  GL: " + command + " \\n\n"
        << QByteArray("XScreenSaver.programs: qix -root \\n\n");
    // Vantrel listed already: nothing to add. Switched off: switched on, nothing else.
    const QByteArray listed = "programs:\t\\\n  GL: \tvantrel --root --fps \\n\\\n  qix -root \\n\\\n\n";
    // The entry has another argument than the command above, and still counts. Its arguments are
    // left as the user wrote them.
    QTest::newRow("listed, by name")
        << listed << listed << QByteArray("programs:\t\\\n  qix -root \\n\\\n\n");
    const QByteArray off = "programs:\t\\\n- GL: \t/opt/x/vantrel --root \\n\\\n  qix -root \\n\\\n\n";
    QByteArray on = off;
    on.replace("- GL:", " GL:");
    // A leading dash marks an entry as switched off. Only the dash goes; the path under /opt/x is
    // not replaced by the command.
    QTest::newRow("switched off") << off << on << QByteArray("programs:\t\\\n  qix -root \\n\\\n\n");
    const QByteArray quoted = "programs: GL: \"Sea\" vantrel -root \\n maze -root \\n\n";
    QTest::newRow("with a name, on one line")
        << quoted << quoted << QByteArray("programs: maze -root \\n\n");
    // Other programs whose names only look alike stay.
    const QByteArray alike = "programs: vantrel-old -root \\n  /opt/vantrel/bin/sea -root \\n\n";
    // Taking one byte off the end removes the line break, so the continuation backslash stands
    // right behind the last end mark. The names show the rule: vantrel-old only begins with the
    // word, and in the other path it is a folder.
    QTest::newRow("names alike") << alike
                                 << alike.left(alike.size() - 1) + "\\\n  GL: " + command + " \\n\n"
                                 << alike;
    // Enabling finds an entry that is on and changes nothing, so both stay; removing may not stop
    // at the first.
    QTest::newRow("twice, both go")
        << QByteArray(
               "programs: \\\n  vantrel --root \\n\\\n  qix -root \\n\\\n  GL: vantrel --root \\n\\\n\n")
        << QByteArray(
               "programs: \\\n  vantrel --root \\n\\\n  qix -root \\n\\\n  GL: vantrel --root \\n\\\n\n")
        << QByteArray("programs: \\\n  qix -root \\n\\\n\n");
}

void tst_XScreenSaverFile::edits()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, enabled);
    QFETCH(QByteArray, removed);
    const XScreenSaverFile before(file);
    QCOMPARE(before.problem(), QString());
    QCOMPARE(before.withVantrel(command), enabled);
    // Parsed again from the expected bytes, so what was written must also be readable, with
    // nothing carried over from the first object.
    const XScreenSaverFile after(enabled);
    QCOMPARE(after.problem(), QString());
    QVERIFY(after.listsVantrel());
    // Once is enough: a second time changes nothing.
    QCOMPARE(after.withVantrel(command), enabled);
    QCOMPARE(after.withoutVantrel(), removed);
    const XScreenSaverFile gone(removed);
    QCOMPARE(gone.problem(), QString());
    QVERIFY(!gone.listsVantrel());
    // Removing from a file without Vantrel must give back the same bytes.
    QCOMPARE(gone.withoutVantrel(), removed);
}

void tst_XScreenSaverFile::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("named"); // what the problem must name
    QTest::newRow("a line of words") << QByteArray("mode: one\nthis is not a setting\n") << "line 2";
    QTest::newRow("a name with blanks") << QByteArray("mode: one\nmy programs: qix \\n\n") << "line 2";
    // The star in front does not make it another setting, so it is unclear which of the two to
    // edit. Lines count from 1, and both are named.
    QTest::newRow("two programs settings")
        << QByteArray("programs: qix -root \\n\nmode: one\n*programs: maze -root \\n\n")
        << "lines 1 and 3";
    // The continuation on the last line promises more, but nothing follows it. The next row is the
    // same without even a line break after the backslash.
    QTest::newRow("ends inside a setting")
        << QByteArray("mode: one\nprograms: qix -root \\n\\\n") << "line 2";
    QTest::newRow("ends with a backslash") << QByteArray("programs: qix -root \\") << "line 1";
    // The length is given because the text would otherwise end at the first NUL: ten bytes for the
    // line with its break, and three more.
    QTest::newRow("NUL bytes") << QByteArray("mode: one\n\0\0\0", 13) << "NUL";
}

void tst_XScreenSaverFile::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, named);
    const XScreenSaverFile settings(file);
    QVERIFY2(settings.problem().contains(named), qPrintable(settings.problem()));
    // The message has to fit on a single line.
    QVERIFY(!settings.problem().contains('\n'));
    // Left as it is, whatever is asked.
    QCOMPARE(settings.withVantrel(command), file);
    QCOMPARE(settings.withoutVantrel(), file);
}

// Only bytes in memory are handled, so the tests run without an application object or a display.
QTEST_APPLESS_MAIN(tst_XScreenSaverFile)
#include "tst_xscreensaverfile.moc"
