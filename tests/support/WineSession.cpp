/*
 * Runs Windows programs in one wine prefix under a wineserver kept alive between them. The
 * constructor builds the environment that programs and server commands share, which ties them all
 * to this prefix. start() launches the persistent server before it boots the prefix, and stop(),
 * also called by the destructor, ends it. run() is startProgram() with a time limit.
 */
#include "WineSession.h"

#include <QDir>
#include <QStandardPaths>

WineSession::WineSession(const QString &prefix)
    : prefix(prefix)
{
    // Only the given directory is searched, not PATH; if nothing is found, the path stays empty
    // and start() fails.
    wine = QStandardPaths::findExecutable(QStringLiteral("wine64"), {QStringLiteral("/usr/lib/wine")});
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEPREFIX"), prefix);
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No Mono or Gecko installers: the prefix is made without asking.
    environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
}

WineSession::~WineSession()
{
    stop();
}

bool WineSession::server(const QString &option) const
{
    QProcess server;
    server.setProcessEnvironment(environment);
    server.start(QStringLiteral("wineserver"), {option});
    return server.waitForFinished(60000) && server.exitStatus() == QProcess::NormalExit;
}

bool WineSession::start(bool fresh)
{
    if (wine.isEmpty()) {
        failure = QStringLiteral("wine64 is not installed");
        return false;
    }
    if (fresh) {
        // A server left from an earlier run has to be gone before the files are removed, since it
        // writes the registry back to the prefix when it ends.
        server(QStringLiteral("-k"));
        server(QStringLiteral("-w"));
        QDir(prefix).removeRecursively();
    }
    if (!QDir().mkpath(prefix)) {
        failure = QStringLiteral("cannot make ") + prefix;
        return false;
    }
    // A persistent server, so the session's state outlives each program.
    if (!server(QStringLiteral("-p"))) {
        failure = QStringLiteral("wineserver -p failed");
        return false;
    }
    // Set before wineboot runs, so that stop() ends the persistent server even when the boot
    // fails.
    running = true;
    const int booted = run(QStringLiteral("wineboot"), {QStringLiteral("-i")});
    if (booted != 0) {
        failure = QStringLiteral("wineboot -i ended with %1").arg(booted);
        return false;
    }
    return true;
}

void WineSession::stop()
{
    if (!running)
        return;
    running = false;
    server(QStringLiteral("-k"));
    server(QStringLiteral("-w"));
}

QProcess *WineSession::startProgram(const QString &program, const QStringList &arguments) const
{
    auto *process = new QProcess;
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(wine, QStringList{program} + arguments);
    return process;
}

int WineSession::run(const QString &program, const QStringList &arguments, QString *output,
                     int timeoutMs) const
{
    QScopedPointer<QProcess> process(startProgram(program, arguments));
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished(10000);
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process->readAllStandardOutput());
    // A crash gives -1 just as a timeout does, but only the timeout leaves `output` untouched.
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

QString WineSession::driveC(const QString &path) const
{
    return QDir(prefix).filePath(QStringLiteral("drive_c/") + path);
}
