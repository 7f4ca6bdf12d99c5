#include "HostedProgram.h"

#include <QElapsedTimer>
#include <QRect>
#include <QTest>

HostedProgram::HostedProgram(const QString &program)
    : ChildProgram(program)
{
}

quint32 HostedProgram::makeHost(const QSize &size)
{
    outer = x.createWindow(x.root(), QRect(QPoint(200, 150), size + QSize(60, 60)));
    x.map(outer);
    const quint32 host = x.createWindow(outer, QRect(QPoint(30, 30), size));
    x.map(host);
    return host;
}

quint32 HostedProgram::windowIn(quint32 host)
{
    if (!process.waitForStarted(10000))
        return 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && process.state() == QProcess::Running) {
        const QList<quint32> children = x.childrenOf(host);
        if (children.size() == 1 && x.isViewable(children.first()))
            return children.first();
        QTest::qWait(50);
    }
    qWarning("no window of the program in the host; it said: %s",
             process.readAllStandardError().constData());
    return 0;
}
