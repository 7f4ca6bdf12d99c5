#ifndef SEAPAGE_H
#define SEAPAGE_H

#include <QString>

// The page about how the sea is made, a set of files that ships with the program and that the
// program also carries inside itself.
class SeaPage
{
public:
    // Its index file for a program in `programDir`: next to the program (doc/sea, as the
    // build tree has it), or in the installed tree's share/doc/vantrel/sea seen from bin/ or
    // from libexec/xscreensaver/; the first of these that exists. When none does (a program
    // copied on its own, or installed into the Windows system folder), the carried copy
    // written out under `dataDir`; the one next to the program if that cannot be written.
    static QString indexFile(const QString &programDir, const QString &dataDir = defaultDataDir());

    // Where the carried copy goes for this user: the per-user application data folder.
    static QString defaultDataDir();

    // Writes the carried copy into `dir`, leaving files that already hold the same bytes
    // alone; its index file, or an empty string when a file could not be written.
    static QString writeOut(const QString &dir);
};

#endif // SEAPAGE_H
