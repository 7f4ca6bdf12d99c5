#ifndef PLASMASESSION_H
#define PLASMASESSION_H

#include "ChildProgram.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A Plasma user of the test's own: a home and XDG directories in a temporary directory, the
// wallpaper package from the build tree installed for that user and the QML module from the
// build tree on the import path (or, with VANTREL_INSTALLED_PLASMA set, neither: the system's). Its
// programs share a D-Bus session bus of its own, as under dbus-run-session, so that the test can talk to
// them on it too.
class PlasmaSession
{
public:
    // Ends every process left in the session, e.g. those the bus started on demand.
    ~PlasmaSession();

    // Starts the session's bus; false when it did not come up.
    bool start();
    // `path` below the home directory.
    QString pathOf(const QString &path) const;
    // Sets `key` in `group` of the user's configuration file `file` (e.g. kscreenlockerrc) with
    // kwriteconfig5, as a user would.
    bool writeConfig(const QString &file, const QString &group, const QString &key,
                     const QString &value) const;
    // HOME, the XDG directories, the session bus and the QML import path for its programs.
    QProcessEnvironment environment() const;
    // Starts `child` on `display` in the session; `extra` is added to its environment.
    void start(ChildProgram &child, const QStringList &arguments, const QString &display,
               const QProcessEnvironment &extra = QProcessEnvironment()) const;
    // Calls `method` of `object` at `service` on the session bus with dbus-send, e.g. a string
    // argument as "string:text"; its reply, or null when the call failed.
    QString call(const QString &service, const QString &object, const QString &method,
                 const QStringList &arguments = QStringList()) const;

private:
    static bool installed();

    QTemporaryDir dir;
    ChildProgram bus{"dbus-daemon"};
    QString busAddress;
};

#endif // PLASMASESSION_H
