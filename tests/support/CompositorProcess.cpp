/*
 * Keeps a child process from outliving the test and builds the environments and arguments it is
 * run with. The parent-death signal must be set in the child itself, so Qt 6 gets it as a modifier
 * in the constructor and Qt 5 through the virtual setupChildProcess(). The static functions only
 * return values, which the caller sets before starting.
 */
#include "CompositorProcess.h"

#include <csignal>

#include <sys/prctl.h>

namespace {

// In the child, between fork and exec: the kernel kills it when the test process ends.
void dieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace

CompositorProcess::CompositorProcess()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    setChildProcessModifier(dieWithParent);
#endif
}

CompositorProcess::~CompositorProcess()
{
    // SIGTERM gets 10 s to work, then SIGKILL 5 s more, so destruction can block for up to 15 s.
    if (state() != QProcess::NotRunning) {
        terminate();
        if (!waitForFinished(10000)) {
            kill();
            waitForFinished(5000);
        }
    }
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
void CompositorProcess::setupChildProcess()
{
    dieWithParent();
}
#endif

QProcessEnvironment CompositorProcess::compositorEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "WAYLAND_DEBUG"})
        env.remove(name);
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    return env;
}

QProcessEnvironment CompositorProcess::clientEnvironment(const QString &runtimeDir,
                                                         const QString &socket)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DEBUG");
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("WAYLAND_DISPLAY", socket);
    env.insert("QT_QPA_PLATFORM", "wayland");
    return env;
}

QStringList CompositorProcess::asUser(uint uid, uint gid, const QString &program,
                                      const QStringList &arguments)
{
    // setpriv takes its first non-option as the program, so `arguments` must come last.
    return QStringList{"--reuid",        QString::number(uid), "--regid", QString::number(gid),
                       "--clear-groups", "--pdeathsig",        "SIGKILL", program}
           + arguments;
}
