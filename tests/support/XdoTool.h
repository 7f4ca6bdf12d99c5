#ifndef XDOTOOL_H
#define XDOTOOL_H

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// Drives windows of other processes through the X server: finds them, reads where they
// are, and sends them real pointer and key input. Every call goes to `display`, or to
// $DISPLAY when that is empty.
class XdoTool
{
public:
    // How one xdotool command went: how it ended and all that it wrote.
    struct Outcome
    {
        QStringList arguments;
        // Why it did not run, or did not end within its time; empty when it ended.
        QString unfinished;
        bool crashed = false;
        int exitCode = -1;
        QString output;
        QString errors;

        bool succeeded() const { return unfinished.isEmpty() && !crashed && exitCode == 0; }
        // The command and how it went, e.g. `xdotool key a: exit code 1, error output
        // "..."`, for the message of a failure.
        QString described() const;
    };

    static bool available();
    // Any xdotool command, e.g. {"mousemove", "10", "20", "click", "1"}, to its end.
    static Outcome perform(const QStringList &arguments, const QString &display = QString());
    // The same; true when it succeeded, and when it did not, how it went is passed on as a
    // warning, for the log of the test. Its standard output goes to `output` either way.
    static bool run(const QStringList &arguments, QString *output = nullptr,
                    const QString &display = QString());
    // The command's trimmed output when it succeeded, else "failed: " and how it went.
    static QString call(const QStringList &arguments, const QString &display = QString());

    // The first visible window of process `pid` whose title matches `titlePattern` (a
    // regular expression); 0 if there is none yet.
    static qulonglong findWindow(qint64 pid, const QString &titlePattern,
                                 const QString &display = QString());
    // Waits up to `timeoutMs` for such a window.
    static qulonglong waitForWindow(qint64 pid, const QString &titlePattern, int timeoutMs,
                                    const QString &display = QString());
    static QRect geometry(qulonglong window, const QString &display = QString());
    // Visible windows of a process, as sorted "WIDTHxHEIGHT+X+Y" strings in root coordinates.
    static QStringList windowsOf(qint64 pid, const QString &display = QString());
    // Waits until the process shows exactly `expected`; returns what it shows at the end.
    static QStringList waitForWindows(qint64 pid, const QStringList &expected,
                                      const QString &display = QString());

    // A left click at `local`, in the window's coordinates, after raising the window.
    static bool click(qulonglong window, const QPoint &local);
    // A key press and release (xdotool key names, e.g. "Escape") with the window focused.
    static bool key(qulonglong window, const QString &keyName);
};

#endif // XDOTOOL_H
