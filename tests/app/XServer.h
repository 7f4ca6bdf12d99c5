#ifndef XSERVER_H
#define XSERVER_H

#include <QPoint>
#include <QProcess>
#include <QStringList>

// An X server (and optionally a window manager) of the test's own.
class XServer
{
public:
    ~XServer();

    // `command` is the server and its options, e.g. {"Xvfb", "-screen", "0", "800x600x24"};
    // the server picks its display, which `name` then holds.
    bool start(QStringList command, const QString &parentDisplay = QString());
    bool startWindowManager();
    QProcessEnvironment environment() const;

    QString name;
    QProcess server;
    QProcess wm;
};

// The environment of this process with DISPLAY set to `display` (unless that is empty).
QProcessEnvironment displayEnvironment(const QString &display);
// Runs xdotool on `display` and gives its standard output.
QString xdotool(const QString &display, const QStringList &arguments);
// Visible windows of a process, as sorted "WIDTHxHEIGHT+X+Y" strings in root coordinates.
QStringList windowsOf(const QString &display, qint64 pid);
// Waits until the process shows exactly `expected`; returns what it shows at the end.
QStringList waitForWindows(const QString &display, qint64 pid, const QStringList &expected);

#endif // XSERVER_H
