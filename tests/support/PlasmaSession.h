#ifndef PLASMASESSION_H
#define PLASMASESSION_H

#include "ChildProgram.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A Plasma user of the test's own: a home and XDG directories in a temporary directory, the
// wallpaper package from the build tree installed for that user and the QML module from the
// build tree on the import path. Its programs run under a D-Bus session of their own.
class PlasmaSession
{
public:
    PlasmaSession();

    bool isValid() const { return valid; }
    // `path` below the home directory.
    QString pathOf(const QString &path) const;
    // Adds `text` to the file `name` of the user's configuration directory, e.g. kscreenlockerrc.
    bool addConfig(const QString &name, const QByteArray &text);
    // HOME, the XDG directories and the QML import path for its programs.
    QProcessEnvironment environment() const;
    // Starts `program` with `arguments` on `display` under dbus-run-session; `extra` is added
    // to the session's environment.
    void start(ChildProgram &child, const QString &program, const QStringList &arguments,
               const QString &display, const QProcessEnvironment &extra = QProcessEnvironment()) const;

private:
    QTemporaryDir dir;
    bool valid = false;
};

#endif // PLASMASESSION_H
