#ifndef XDOTOOL_H
#define XDOTOOL_H

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// Drives windows of other processes through the X server: finds them, reads where they
// are, and sends them real pointer and key input.
class XdoTool
{
public:
    static bool available();
    // The first visible window of process `pid` whose title matches `titlePattern` (a
    // regular expression); 0 if there is none yet.
    static qulonglong findWindow(qint64 pid, const QString &titlePattern);
    // Waits up to `timeoutMs` for such a window.
    static qulonglong waitForWindow(qint64 pid, const QString &titlePattern, int timeoutMs);
    static QRect geometry(qulonglong window);
    // A left click at `local`, in the window's coordinates, after raising the window.
    static bool click(qulonglong window, const QPoint &local);
    // A key press and release (xdotool key names, e.g. "Escape") with the window focused.
    static bool key(qulonglong window, const QString &keyName);
    // Any xdotool command, e.g. {"mousemove", "10", "20", "click", "1"}; its output in `output`.
    static bool run(const QStringList &arguments, QString *output = nullptr);
};

#endif // XDOTOOL_H
