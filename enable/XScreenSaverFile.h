#ifndef XSCREENSAVERFILE_H
#define XSCREENSAVERFILE_H

#include <QByteArray>
#include <QString>
#include <QVector>

// The bytes of a user's ~/.xscreensaver, and the same file with Vantrel in or out of its
// programs setting. Only the bytes of that one entry change; everything else is kept as it is,
// blanks, comments and the order of settings included. Entries are told apart by the program
// they run: one whose command starts with a program named vantrel, wherever it lies, is Vantrel.
class XScreenSaverFile
{
public:
    explicit XScreenSaverFile(const QByteArray &bytes);

    // Empty when the file is understood; otherwise what is wrong, in one line. A file that is
    // not understood must not be changed.
    QString problem() const;
    // True when an entry runs Vantrel and is not switched off (a leading "-").
    bool listsVantrel() const;

    // The file with Vantrel listed: as it is when it lists Vantrel already; with the first
    // switched-off Vantrel entry switched on; else with "GL: `command`" as the last entry of
    // the programs setting, added after every other setting when there is none.
    QByteArray withVantrel(const QByteArray &command) const;
    // The file without any Vantrel entry. An entry added by withVantrel() goes byte for byte;
    // a programs setting left with no entry at all goes with it.
    QByteArray withoutVantrel() const;

private:
    struct Entry
    {
        int begin;       // after the separator before it, or the start of the setting's value
        int end;         // after its own separator "\n", or the end of the value
        int text;        // its first byte that is neither blank nor a line continuation
        int switchedOff; // the "-" in front of it, or -1
        bool vantrel;
    };

    void parse();
    void readPrograms();
    Entry readEntry(int begin, int end) const;
    // The offset after the blanks and line continuations from `at` on, up to `end`.
    int skipBlanks(int at, int end) const;
    // Where the physical line holding `at` starts.
    int lineStart(int at) const;

    QByteArray bytes;
    QString error;
    int settingBegin = -1; // the programs setting's first byte
    int valueBegin = -1;   // after its colon
    int valueEnd = -1;     // at the newline that ends it, or the end of the file
    QVector<Entry> entries;
};

#endif // XSCREENSAVERFILE_H
