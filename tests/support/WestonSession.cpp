/*
 * Starts weston in a temporary runtime directory and polls for its socket file, whose fixed name
 * the command line, the readiness check and the clients' environment share. Clients can connect
 * once start() has returned true.
 */
#include "WestonSession.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

namespace {

// Fixed, yet sessions running side by side do not clash, as each has a directory of its own.
const char socketName[] = "wayland-weston";

} // namespace

bool WestonSession::installed()
{
    return !QStandardPaths::findExecutable("weston").isEmpty();
}

bool WestonSession::start()
{
    // QTemporaryDir makes it for its owner alone, as a runtime directory must be.
    if (!dir.isValid())
        return false;
    weston.setProcessEnvironment(CompositorProcess::compositorEnvironment(dir.path()));
    weston.setProcessChannelMode(QProcess::ForwardedChannels);
    weston.start("weston", {"--backend=headless-backend.so", QString("--socket=%1").arg(socketName),
                            "--idle-time=0"});
    if (!weston.waitForStarted())
        return false;
    // Weston makes its socket once it listens.
    const QString socket = dir.filePath(socketName);
    const QDeadlineTimer deadline(60000);
    // Ends early when weston exits, so a failed launch does not cost the full minute.
    while (!deadline.hasExpired() && weston.state() == QProcess::Running) {
        if (QFileInfo(socket).exists())
            return true;
        QTest::qWait(50);
    }
    std::fprintf(stderr, "WestonSession: weston did not start listening\n");
    return false;
}

QProcessEnvironment WestonSession::clientEnvironment() const
{
    return CompositorProcess::clientEnvironment(dir.path(), socketName);
}
