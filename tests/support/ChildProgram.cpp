#include "ChildProgram.h"

#include "XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMultiHash>
#include <cstdio>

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
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    process.setProcessEnvironment(env);
    process.setArguments(arguments);
    process.start();
}

void ChildProgram::keepErrors()
{
    QObject::connect(&process, &QProcess::readyReadStandardError, [this]() {
        const QByteArray chunk = process.readAllStandardError();
        kept += chunk;
        std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    });
}

QString ChildProgram::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return QString();
        process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

qint64 ChildProgram::descendant(const QString &name) const
{
    // Every process's parent, from /proc/<pid>/stat: "pid (comm) state ppid ...".
    QMultiHash<qint64, qint64> children;
    QHash<qint64, QString> names;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat("/proc/" + entry + "/stat");
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (open < 0 || close < open || rest.size() < 2)
            continue;
        names.insert(pid, QString::fromLocal8Bit(line.mid(open + 1, close - open - 1)));
        children.insert(rest.at(1).toLongLong(), pid);
    }
    QList<qint64> below = children.values(process.processId());
    for (int i = 0; i < below.size(); ++i) {
        if (names.value(below.at(i)) == name.left(15))
            return below.at(i);
        below += children.values(below.at(i));
    }
    return 0;
}
