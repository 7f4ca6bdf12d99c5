#ifndef SWAYSESSION_H
#define SWAYSESSION_H

#include "CompositorProcess.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

// A sway of the test's own on headless outputs, drawn by the CPU: run as "nobody" when the
// test runs as root (sway refuses root), with its own runtime directory. Its clients get a
// runtime directory of their own and reach it by the socket's full path. Ended with the
// object, unless kill() ended it before, and with the test process however that ends.
class SwaySession
{
public:
    // Empty when sway, swaymsg, grim and wtype are all installed, else the missing programs.
    static QStringList missingPrograms();

    // Starts sway with one headless output of each size, side by side from the left, and
    // waits until they are all there. False, with the reason on standard error, if not.
    bool start(const QVector<QSize> &outputSizes);
    // The environment of this process for a Qt client of the compositor: no X display,
    // Qt's Wayland platform.
    QProcessEnvironment clientEnvironment() const;

    // The outputs' names and their places in the layout, in the order of start().
    QStringList outputNames;
    QVector<QRect> outputRects;
    // All outputs together.
    QRect layout() const;

    // swaymsg's answer as JSON, e.g. {"-t", "get_tree"}; an empty object when it fails.
    QJsonValue message(const QStringList &arguments) const;
    // The types of the input devices on the seat ("keyboard", "pointer", ...), sorted; what
    // the clients' seats offer follows from them.
    QStringList inputDevices() const;
    // The windows of process `pid` in the tree, each with "output" (its output's name) added.
    QVector<QJsonObject> windowsOf(qint64 pid) const;
    // The content of a window of windowsOf() in layout coordinates, without sway's border
    // and title.
    static QRect contentRect(const QJsonObject &window);
    // What an output shows now (grim), with the pointer drawn over it if `withPointer`;
    // null if it could not be read.
    QImage grab(const QString &outputName, bool withPointer = false) const;

    // A new headless output, made at run time as `swaymsg create_output` makes it, in the
    // mode the backend gives it; its name once it is active (added to outputNames and
    // outputRects), empty if none came.
    QString addOutput();
    // Switches output `name` off (`output NAME disable`); true once sway lists it inactive,
    // false if it stays active (sway 1.7 cannot switch a headless output off). It stays in
    // outputNames and outputRects.
    bool disableOutput(const QString &name);

    // Turns output `name` (`output NAME transform TRANSFORM`, e.g. "90"); true once sway lists
    // it with its new place, which outputRects then holds.
    bool transformOutput(const QString &name, const QString &transform);

    // The compositor ends at once, as by a crash.
    void kill();

    CompositorProcess sway;

private:
    bool waitForSockets();
    // The active outputs' names and places now.
    QMap<QString, QRect> activeOutputs() const;
    QTemporaryDir dir;
    QString waylandSocket;
    QString ipcSocket;
};

#endif // SWAYSESSION_H
