/*
 * Parses an XScreenSaver settings file into byte offsets and edits its programs setting through
 * them. The constructor does all the parsing: it walks the settings, remembers where the programs
 * value lies, then splits that value into entries. The two editing methods work on a copy of the
 * bytes and return it, so an object never changes after construction. Both hand the bytes back
 * untouched when parsing found a problem, since the offsets may then be incomplete.
 */
#include "XScreenSaverFile.h"

#include <algorithm>
#include <utility>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A setting's name as X resources write it: letters, digits and - _ . * ?.
bool isSettingName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && c != '-' && c != '_' && c != '.' && c != '*' && c != '?')
            return false;
    }
    return true;
}

// The program an entry runs, from its text without line continuations and separator:
// [-] [VISUAL:] ["NAME"] COMMAND...
QByteArray programOf(QByteArray text)
{
    text = text.trimmed();
    if (text.startsWith('-'))
        text = text.mid(1).trimmed();
    // The first word is a visual only if its colon is followed by a blank or the end. "GL:
    // vantrel" loses its "GL:", while "C:/bin/vantrel" stays whole.
    int colon = 0;
    while (colon < text.size() && !isBlank(text.at(colon)) && text.at(colon) != ':'
           && text.at(colon) != '"')
        ++colon;
    if (colon < text.size() && text.at(colon) == ':'
        && (colon + 1 == text.size() || isBlank(text.at(colon + 1))))
        text = text.mid(colon + 1).trimmed();
    if (text.startsWith('"')) {
        // A name without its closing quote gives an empty program, which matches nothing.
        const int close = text.indexOf('"', 1);
        text = close < 0 ? QByteArray() : text.mid(close + 1).trimmed();
    }
    int end = 0;
    while (end < text.size() && !isBlank(text.at(end)))
        ++end;
    return text.left(end);
}

} // namespace

XScreenSaverFile::XScreenSaverFile(const QByteArray &bytes)
    : bytes(bytes)
{
    parse();
}

QString XScreenSaverFile::problem() const
{
    return error;
}

bool XScreenSaverFile::listsVantrel() const
{
    // After a parse error the entries are still empty, so the answer is false.
    for (const Entry &entry : entries) {
        if (entry.vantrel && entry.switchedOff < 0)
            return true;
    }
    return false;
}

void XScreenSaverFile::parse()
{
    if (bytes.contains('\0')) {
        error = QStringLiteral("it holds NUL bytes, so it is no settings file");
        return;
    }
    const int n = bytes.size();
    int pos = 0;
    int line = 1;
    int programsLine = 0;
    while (pos < n) {
        // One setting: physical lines joined by a backslash right before the newline.
        const int begin = pos;
        const int firstLine = line;
        int end = n;
        for (;;) {
            const int newline = bytes.indexOf('\n', pos);
            if (newline < 0) {
                pos = n;
                break;
            }
            ++line;
            pos = newline + 1;
            // The backslash test looks one byte back, so a newline at the very start of a setting
            // is taken first as the end of an empty line.
            if (newline == begin || bytes.at(newline - 1) != '\\') {
                end = newline;
                break;
            }
        }
        // A last line without a newline is accepted, but not one that was to be continued. The
        // final byte can be a newline here only if a backslash stood before it; otherwise end
        // would lie on that newline.
        if (end == n && n > begin && (bytes.at(n - 1) == '\\' || bytes.at(n - 1) == '\n')) {
            error = QStringLiteral("the file ends inside the setting of line %1").arg(firstLine);
            return;
        }
        int at = begin;
        while (at < end && isBlank(bytes.at(at)))
            ++at;
        // Lines are joined before this test, so a comment ending in a backslash takes the next
        // line with it.
        if (at == end || bytes.at(at) == '#' || bytes.at(at) == '!')
            continue;
        const int colon = bytes.indexOf(':', at);
        const QByteArray name = colon < 0 || colon > end ? QByteArray()
                                                         : bytes.mid(at, colon - at).trimmed();
        if (!isSettingName(name)) {
            error = QStringLiteral("line %1 is neither a setting, a comment nor blank").arg(firstLine);
            return;
        }
        // The name counts from its last dot or star: "*programs" and "xscreensaver.programs" both
        // give "programs". With neither, lastIndexOf gives -1 and leaf is 0.
        const int leaf = std::max(name.lastIndexOf('.'), name.lastIndexOf('*')) + 1;
        if (name.mid(leaf) != "programs")
            continue;
        if (programsLine) {
            error =
                QStringLiteral("lines %1 and %2 both set the programs").arg(programsLine).arg(firstLine);
            return;
        }
        programsLine = firstLine;
        settingBegin = begin;
        valueBegin = colon + 1;
        valueEnd = end;
    }
    // Entries are read only after the whole file has passed, so a later error leaves none behind.
    if (settingBegin >= 0)
        readPrograms();
}

void XScreenSaverFile::readPrograms()
{
    // Entries end with the two characters \n; a backslash before a newline continues the line.
    int begin = valueBegin;
    int at = valueBegin;
    while (at < valueEnd) {
        if (bytes.at(at) != '\\' || at + 1 >= valueEnd) {
            ++at;
            continue;
        }
        if (bytes.at(at + 1) == 'n') {
            entries << readEntry(begin, at + 2);
            begin = at + 2;
        }
        // A backslash is consumed together with the byte after it, so in two backslashes followed
        // by n the second one does not start a separator.
        at += 2;
    }
    entries << readEntry(begin, valueEnd);
    // Blank stretches and empty entries are no entries.
    QVector<Entry> real;
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.text < entry.end && bytes.mid(entry.text, entry.end - entry.text) != "\\n")
            real << entry;
    }
    entries = real;
}

XScreenSaverFile::Entry XScreenSaverFile::readEntry(int begin, int end) const
{
    // The offsets refer to the untouched bytes, so that edits can use them; only the copy below is
    // joined and trimmed to find the program.
    Entry entry{begin, end, skipBlanks(begin, end), -1, false};
    if (entry.text < end && bytes.at(entry.text) == '-')
        entry.switchedOff = entry.text;
    QByteArray text = bytes.mid(entry.text, end - entry.text);
    text.replace("\\\n", "");
    if (text.endsWith("\\n"))
        text.chop(2);
    const QByteArray program = programOf(text);
    // Compares the part after the last slash: "/opt/bin/vantrel" gives "vantrel", and a bare name
    // is taken whole.
    entry.vantrel = program.mid(program.lastIndexOf('/') + 1) == "vantrel";
    return entry;
}

int XScreenSaverFile::skipBlanks(int at, int end) const
{
    while (at < end) {
        if (isBlank(bytes.at(at)))
            ++at;
        else if (bytes.at(at) == '\\' && at + 1 < bytes.size() && bytes.at(at + 1) == '\n')
            at += 2;
        else
            break;
    }
    return at;
}

int XScreenSaverFile::lineStart(int at) const
{
    // Zero is handled apart because lastIndexOf takes -1 as the last byte. For an offset on a
    // newline, the result is the start of the line it ends.
    return at <= 0 ? 0 : bytes.lastIndexOf('\n', at - 1) + 1;
}

QByteArray XScreenSaverFile::withVantrel(const QByteArray &command) const
{
    if (!error.isEmpty() || listsVantrel())
        return bytes;
    QByteArray out = bytes;
    for (const Entry &entry : entries) {
        if (entry.vantrel && entry.switchedOff >= 0) {
            out.remove(entry.switchedOff, 1);
            return out;
        }
    }
    const QByteArray line = "  GL: " + command + " \\n";
    if (settingBegin < 0) {
        // Ends an unfinished last line first, or the new setting would become part of it.
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        return out + "programs:" + line + '\n';
    }
    // The last byte of the value that is neither blank nor a line continuation.
    int tail = valueEnd;
    while (tail > valueBegin) {
        if (isBlank(bytes.at(tail - 1)))
            --tail;
        else if (tail - 2 >= valueBegin && bytes.at(tail - 2) == '\\' && bytes.at(tail - 1) == '\n')
            tail -= 2;
        else
            break;
    }
    // An empty value needs no separator before its first entry.
    if (tail == valueBegin)
        return out.insert(valueEnd, line);
    const bool separated = tail - 2 >= valueBegin && bytes.mid(tail - 2, 2) == "\\n";
    // XScreenSaver ends the setting with a blank line after a continued last entry: the new
    // entry goes before that line, in the same way.
    const int last = std::max(lineStart(valueEnd), valueBegin);
    // If the last physical line is blank, the entry goes in front of it and ends in a
    // continuation, so the blank line still closes the setting.
    if (last > valueBegin && skipBlanks(last, valueEnd) == valueEnd
        && !bytes.mid(last, valueEnd - last).contains('\\'))
        return out.insert(last, (separated ? QByteArray() : QByteArray("\\n\\\n")) + line + "\\\n");
    // A value of " a" becomes " a \n", a continuation, and the new entry on the next line; an
    // existing separator is not doubled.
    return out.insert(valueEnd, (separated ? QByteArray() : QByteArray(" \\n")) + "\\\n" + line);
}

QByteArray XScreenSaverFile::withoutVantrel() const
{
    if (!error.isEmpty())
        return bytes;
    QByteArray out = bytes;
    for (;;) {
        // Parsed again on each pass, because a removal shifts the offsets behind it. Each pass
        // takes out one entry.
        const XScreenSaverFile file(out);
        const Entry *found = nullptr;
        for (const Entry &entry : file.entries) {
            if (entry.vantrel && !found)
                found = &entry;
        }
        if (!found) {
            // A programs setting with no entry left goes too, with its newline.
            if (file.settingBegin >= 0 && file.entries.isEmpty())
                out.remove(file.settingBegin,
                           file.valueEnd + (file.valueEnd < out.size() ? 1 : 0) - file.settingBegin);
            return out;
        }
        // An entry on lines of its own goes with those lines and one continuation.
        const int start = file.lineStart(found->text);
        // True when the entry's text starts on a later line than the separator before it. That
        // line then follows a continuation, whose two bytes lie at start - 2. A last entry takes
        // these along, or the setting would run on into the next one. An entry sharing its line
        // loses only its own bytes.
        const bool ownStart = start > found->begin;
        int after = found->end;
        while (after < file.valueEnd && isBlank(out.at(after)))
            ++after;
        if (ownStart && after + 1 < file.valueEnd && out.at(after) == '\\' && out.at(after + 1) == '\n')
            out.remove(start, after + 2 - start);
        else if (ownStart && after == file.valueEnd)
            out.remove(start - 2, file.valueEnd - (start - 2));
        else
            out.remove(found->begin, found->end - found->begin);
    }
}
