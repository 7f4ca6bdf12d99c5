#ifndef SEAPAGE_H
#define SEAPAGE_H

#include <QString>

// The page about how the sea is made, a set of files that ships with the program.
class SeaPage
{
public:
    // Its index file for a program in `programDir`: next to the program (doc/sea, as the
    // build tree has it), or in the installed tree's share/doc/vantrel/sea seen from bin/ or
    // from libexec/xscreensaver/. The first of these that exists; the one next to the
    // program when none does.
    static QString indexFile(const QString &programDir);
};

#endif // SEAPAGE_H
