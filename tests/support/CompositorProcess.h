#ifndef COMPOSITORPROCESS_H
#define COMPOSITORPROCESS_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A Wayland compositor of the test's own in a child process: killed when the test process
// ends, however it ends (a test killed from outside runs no destructor), and ended with the
// object otherwise.
class CompositorProcess : public QProcess
{
public:
    CompositorProcess();
    ~CompositorProcess() override;

    // This process's environment for the compositor: no display of another, and
    // `runtimeDir` for its sockets.
    static QProcessEnvironment compositorEnvironment(const QString &runtimeDir);
    // This process's environment for a Qt client of the compositor on `socket` (a name in
    // `runtimeDir` or a full path): no X display, Qt's Wayland platform.
    static QProcessEnvironment clientEnvironment(const QString &runtimeDir, const QString &socket);

    // The arguments that run `program` with `arguments` as user `uid`/`gid` (setpriv),
    // still killed with the test: a change of user clears what the fork set.
    static QStringList asUser(uint uid, uint gid, const QString &program, const QStringList &arguments);

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override;
#endif
};

#endif // COMPOSITORPROCESS_H
