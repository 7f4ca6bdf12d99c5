/*
 * Drives a helper process by text lines: each command goes to its standard input and counts as
 * done when it answers "ok". start() comes first, as it also stores the layout moveTo() needs.
 */
#include "WaylandPointer.h"

#include "SwaySession.h"

namespace {
// The Linux input code of the left button.
const int leftButton = 0x110;
} // namespace

WaylandPointer::WaylandPointer()
    : client(QStringLiteral(VANTREL_VIRTUAL_POINTER))
{
}

bool WaylandPointer::start(const SwaySession &session)
{
    layout = session.layout();
    client.process.setProcessEnvironment(session.clientEnvironment());
    client.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.process.start();
    return client.process.waitForStarted() && client.readLine() == QLatin1String("ready");
}

bool WaylandPointer::moveTo(const QPoint &at)
{
    // Relative to the layout's corner: with a layout of 800x600 at (100,0), the point (150,20) is
    // sent as "to 50 20 800 600".
    const QPoint p = at - layout.topLeft();
    return command(
        QString("to %1 %2 %3 %4").arg(p.x()).arg(p.y()).arg(layout.width()).arg(layout.height()));
}

bool WaylandPointer::moveBy(int dx, int dy)
{
    return command(QString("by %1 %2").arg(dx).arg(dy));
}

bool WaylandPointer::click()
{
    return command(QString("click %1").arg(leftButton));
}

bool WaylandPointer::command(const QString &line)
{
    client.process.write(line.toUtf8() + '\n');
    return client.readLine() == QLatin1String("ok");
}
