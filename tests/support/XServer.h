#ifndef XSERVER_H
#define XSERVER_H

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
    // The environment of this process with DISPLAY set to `display` (unless that is empty).
    static QProcessEnvironment environmentOf(const QString &display);

    QString name;
    QProcess server;
    QProcess wm;
};

#endif // XSERVER_H
