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
    // Sets `key` in the group `groups` (outermost first, e.g. {"Greeter", "Wallpaper", "vantrel",
    // "General"}) of the user's configuration file `file` (e.g. kscreenlockerrc) with
    // kwriteconfig5 or kwriteconfig6, as a user would.
    bool writeConfig(const QString &file, const QStringList &groups, const QString &key,
                     const QString &value) const;
    // HOME, the XDG directories, the session bus and the QML import path for its programs.
    QProcessEnvironment environment() const;
    // Starts `child` on `display` in the session; `extra` is added to its environment.
    void start(ChildProgram &child, const QStringList &arguments, const QString &display,
               const QProcessEnvironment &extra = QProcessEnvironment()) const;
    // Starts the session (see start()), chooses the wallpaper for the lock screen in
    // kscreenlockerrc, starts `greeter` (Plasma's kscreenlocker_greet) on `display` in its testing
    // mode and waits for it to say that the screen is locked. With `frameRate` not null it is
    // written into the wallpaper's settings first, as a user's hand-edited file would hold it.
    bool lock(ChildProgram &greeter, const QString &display,
              const QProcessEnvironment &extra = QProcessEnvironment(),
              const QString &frameRate = QString());
    // Starts `activities` (kactivitymanagerd) and `shell` (plasmashell, with the wallpaper's notes
    // on) in the started session on `display`, chooses the wallpaper on every desktop through the
    // shell's script interface, removes the panels and waits for the sea on the screen. Empty
    // when done, else what went wrong. `extra` is added to the environment of both (e.g. to run
    // them on Wayland).
    QString showDesktop(ChildProgram &activities, ChildProgram &shell, const QString &display,
                        const QProcessEnvironment &extra = QProcessEnvironment());
    // Runs `script` in the shell's script interface; false when the call failed.
    bool evaluate(const QString &script) const;
    // Calls `method` of `object` at `service` on the session bus with dbus-send, e.g. a string
    // argument as "string:text"; its reply, or null when the call failed.
    QString call(const QString &service, const QString &object, const QString &method,
                 const QStringList &arguments = QStringList()) const;

    // The number that ends the wallpaper's note `note` (e.g. "paused at frame" in "vantrel.wallpaper:
    // paused at frame 12") once `program` has written it on standard error (kept with
    // ChildProgram::keepErrors) at or after byte `from`; -1 when it does not come within
    // `timeoutMs` or the program ends first. `from` then moves past the note, so that the next
    // note read is a later one. The program must run with the notes on:
    // QT_LOGGING_RULES=vantrel.wallpaper.debug=true.
    static qint64 waitForNote(ChildProgram &program, const QString &note, int &from, int timeoutMs);
    // The lines of a Plasma program's log that name a file of the wallpaper package or of the QML
    // module (QML's warnings and errors name the file they are about), one a line; empty when
    // there are none.
    static QString ownWarnings(const QByteArray &log);

private:
    static bool installed();
    // Copies the build tree's wallpaper package into the user's; false when it could not.
    bool copyPackage() const;

    QTemporaryDir dir;
    ChildProgram bus{"dbus-daemon"};
    QString busAddress;
};

#endif // PLASMASESSION_H
