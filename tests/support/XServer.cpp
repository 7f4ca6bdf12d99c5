#include "XServer.h"

#include <QDeadlineTimer>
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
    // Without -noreset the server resets whenever its last client goes, and drops every
    // connection it has accepted but not yet set up: a program that connects just as a short
    // client (a command that asks whether a daemon runs) leaves fails to open the display.
    const QString program = command.takeFirst();
    command << "-noreset"
            << "-nolisten"
            << "tcp"
            << "-displayfd"
            << "1";
    server.setProcessEnvironment(environmentOf(parentDisplay));
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(program, command);
    if (!server.waitForStarted())
        return false;
    QDeadlineTimer deadline(60000);
    QByteArray number;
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
    wm.setProcessEnvironment(environment());
    wm.start("openbox", QStringList());
    if (!wm.waitForStarted())
        return false;
    // Ready once it has claimed the screen (_NET_SUPPORTING_WM_CHECK on the root window); on a
    // busy machine that can take many seconds, and a window manager that ends never does.
    const QDeadlineTimer deadline(60000);
    while (wm.state() == QProcess::Running && !deadline.hasExpired()) {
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
    return environmentOf(name);
}

QProcessEnvironment XServer::environmentOf(const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    return env;
}
