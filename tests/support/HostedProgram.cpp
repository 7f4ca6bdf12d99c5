#include "HostedProgram.h"

#include "XdoTool.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRect>
#include <QTest>

const QString HostedProgram::inputLogged = QStringLiteral(
    "qt.qpa.input.events.debug=true;qt.gui.shortcutmap.debug=true");
const QByteArray HostedProgram::deliveredPress("XI2 mouse press");
const QByteArray HostedProgram::deliveredMove("XI2 mouse motion");
const QByteArray HostedProgram::deliveredKey("QShortcutMap::nextState(");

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
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        const QList<quint32> children = x.childrenOf(host);
        if (children.size() == 1 && x.isViewable(children.first()))
            return children.first();
        QTest::qWait(50);
    }
    qWarning("no window of the program in the host; it said: %s",
             process.readAllStandardError().constData());
    return 0;
}

int HostedProgram::linesWith(const QByteArray &text)
{
    // What the pipe holds by now, not only what the event loop has read of it.
    if (process.state() == QProcess::Running)
        process.waitForReadyRead(0);
    said += process.readAllStandardError();
    return int(said.count(text));
}

bool HostedProgram::deliver(const QStringList &command, const QByteArray &delivered, int events)
{
    const int expected = linesWith(delivered) + events;
    if (!XdoTool::run(command))
        return false;
    const QDeadlineTimer deadline(30000);
    while (linesWith(delivered) < expected) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        QTest::qWait(20);
    }
    return linesWith(delivered) == expected;
}

bool HostedProgram::drawsOn(quint32 host)
{
    const QByteArray shown = x.grab(host);
    const QDeadlineTimer deadline(30000);
    while (x.grab(host) == shown) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool HostedProgram::pointAtHost(const QSize &size)
{
    // The host's corner sits at (200 + 30, 150 + 30) on the screen. The pointer comes from
    // elsewhere first: a synced move to where it already is would wait in vain.
    const QPoint middle = QPoint(230, 180) + QPoint(size.width() / 2, size.height() / 2);
    return XdoTool::run({"mousemove", "0", "0"})
           && XdoTool::run(
               {"mousemove", "--sync", QString::number(middle.x()), QString::number(middle.y())});
}
