/*
 * Runs a program as a child of the test, keeping its standard output, read line by line, apart
 * from its standard error. Whatever keepErrors() gathers builds up over later calls and starts,
 * since nothing here clears it.
 */
#include "ChildProgram.h"

#include "XServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cstdio>

#include <unistd.h>

ChildProgram::ChildProgram(const QString &program)
{
    process.setProgram(program);
    process.setProcessChannelMode(QProcess::SeparateChannels);
}

ChildProgram::~ChildProgram()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void ChildProgram::start(const QStringList &arguments, const QProcessEnvironment &extra,
                         const QString &display)
{
    QProcessEnvironment env = XServer::environmentOf(display);
    // Added last, so a name in `extra` wins over the display's environment.
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    process.setProcessEnvironment(env);
    process.setArguments(arguments);
    process.start();
}

void ChildProgram::keepErrors(bool passOn)
{
    // Without this the older handler would drain each chunk first, with its own `passOn`.
    QObject::disconnect(keeping);
    keeping = QObject::connect(&process, &QProcess::readyReadStandardError, [this, passOn]() {
        const QByteArray chunk = process.readAllStandardError();
        kept += chunk;
        if (passOn)
            std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    });
}

QString ChildProgram::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Complete lines still buffered are handed out even after the program has ended.
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return QString();
        // Waits a second at most per turn; a negative `timeoutMs` never expires and waits without
        // limit.
        process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

double ChildProgram::cpuSeconds() const
{
    QFile stat(QString("/proc/%1/stat").arg(process.processId()));
    if (process.processId() <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(stat.readAll());
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Clock ticks to seconds: 150 + 50 ticks at 100 a second give 2.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ::sysconf(_SC_CLK_TCK);
}
