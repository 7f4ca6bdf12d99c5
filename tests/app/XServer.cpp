/*
 * Runs an X server and a window manager as child processes, and looks through xdotool at the
 * windows that programs show there. The server has to be started first: its display name goes into
 * the environment of the window manager and of later clients. The free functions take a display
 * name instead, so they also work on a display that no XServer here started.
 */
#include "XServer.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QTest>

XServer::~XServer()
{
    // Terminated, not killed, so that the server removes its lock and socket.
    for (QProcess *p : {&wm, &server}) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
}

bool XServer::start(QStringList command, const QString &parentDisplay)
{
    // The server takes a free display number itself (under its lock file) and names it on
    // its output once it accepts clients: servers that other tests start at the same moment
    // cannot end up with the same number.
    const QString program = command.takeFirst();
    // Descriptor 1 is the server's standard output, read below for the number; its errors are
    // forwarded, so they cannot mix with it.
    command << "-nolisten" << "tcp" << "-displayfd" << "1";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!parentDisplay.isEmpty())
        env.insert("DISPLAY", parentDisplay);
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(program, command);
    if (!server.waitForStarted())
        return false;
    QDeadlineTimer deadline(60000);
    QByteArray number;
    // The number counts once its newline is there: a read may end early, giving "1" of "12". Short
    // waits let a server that exits end the loop long before the deadline.
    while (!number.contains('\n')) {
        if (server.state() != QProcess::Running || deadline.hasExpired())
            return false;
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    name = QString(":%1").arg(QString::fromLatin1(number.trimmed()));
    return true;
}

bool XServer::startWindowManager()
{
    // Needs the name that start() has set.
    wm.setProcessEnvironment(environment());
    wm.start("openbox", QStringList());
    if (!wm.waitForStarted())
        return false;
    // Ready once it has claimed the screen (_NET_SUPPORTING_WM_CHECK on the root window).
    for (int i = 0; i < 100; ++i) {
        QProcess xprop;
        xprop.setProcessEnvironment(environment());
        xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        xprop.waitForFinished();
        if (xprop.readAll().contains("window id"))
            return true;
        QTest::qWait(100);
    }
    return false;
}

QProcessEnvironment XServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name);
    return env;
}

QProcessEnvironment displayEnvironment(const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With an empty `display` the inherited DISPLAY stays, unlike in XServer::environment(), which
    // sets its name regardless.
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    return env;
}

QString xdotool(const QString &display, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(displayEnvironment(display));
    p.start("xdotool", arguments);
    // Neither a timeout nor the exit code is reported: a failed run looks like one that printed
    // little or nothing.
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QStringList windowsOf(const QString &display, qint64 pid)
{
    QStringList result;
    const QStringList ids = xdotool(display, {"search", "--onlyvisible", "--pid", QString::number(pid)})
                                .split('\n', Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        QMap<QString, QString> g;
        // Each line is KEY=VALUE; WIDTH=640, HEIGHT=480, X=10 and Y=20 become "640x480+10+20".
        for (const QString &line : xdotool(display, {"getwindowgeometry", "--shell", id}).split('\n', Qt::SkipEmptyParts))
            g[line.section('=', 0, 0)] = line.section('=', 1);
        result << QString("%1x%2+%3+%4").arg(g["WIDTH"], g["HEIGHT"], g["X"], g["Y"]);
    }
    // Sorted as text, so "1024x768+0+0" comes before "640x480+0+0"; a list to compare with needs
    // the same order.
    result.sort();
    return result;
}

QStringList waitForWindows(const QString &display, qint64 pid, const QStringList &expected)
{
    QDeadlineTimer deadline(30000);
    QStringList seen;
    // Looks at least once, and returns the last look even after a timeout, so that the caller can
    // show the difference. An empty `expected` matches at once if no window is up yet.
    do {
        seen = windowsOf(display, pid);
        if (seen == expected)
            break;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return seen;
}
