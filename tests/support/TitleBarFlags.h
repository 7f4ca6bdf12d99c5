#ifndef TITLEBARFLAGS_H
#define TITLEBARFLAGS_H

// The title bar both dialogs want: a title and no buttons, as QTest rows "flag" / "present".
class TitleBarFlags
{
public:
    static void addRows();
};

#endif // TITLEBARFLAGS_H
