/*
 * Runs a program inside a host window and checks which input reached it, by reading the toolkit's
 * debug lines from its standard error. The usual order is makeHost(), starting the program with
 * `inputLogged` as its logging rules, windowIn(), pointAtHost(), then deliver(). deliver() marks a
 * place in `said` and a server time, runs xdotool, and matches the lines that follow against the
 * expected events. Anything missing or surplus goes to account(), which turns it into a message.
 */
#include "HostedProgram.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

const QString HostedProgram::inputLogged = QStringLiteral(
    "qt.qpa.input.events.debug=true;qt.gui.shortcutmap.debug=true");
const QByteArray HostedProgram::deliveredPress("XI2 mouse press");
const QByteArray HostedProgram::deliveredMove("XI2 mouse motion");
const QByteArray HostedProgram::deliveredKey("QShortcutMap::nextState(");

namespace {

// The server's time that a line of input gives, -1 when it gives none.
qint64 timeIn(const QByteArray &line)
{
    // Written with %d: a time past 2^31 ms comes negative.
    static const QRegularExpression time(QStringLiteral(", time (-?\\d+),"));
    const QRegularExpressionMatch match = time.match(QString::fromLatin1(line));
    // The cast to quint32 undoes the sign: "-5" becomes 4294967291. No real time is therefore
    // negative, which leaves -1 free to mean that the line gives none.
    return match.hasMatch() ? qint64(quint32(match.captured(1).toLongLong())) : -1;
}

// Whether `line` gives a server time before `mark`, across the clock's wrap.
bool givesTimeBefore(const QByteArray &line, quint32 mark)
{
    // The difference is taken modulo 2^32 and read as signed. With `mark` 10, a time of 4294967290
    // gives -16 and is earlier; with `mark` 4294967290, a time of 5 gives 11 and is not. This
    // holds while the two lie less than 2^31 ms apart, about 24 days.
    const qint64 time = timeIn(line);
    return time >= 0 && qint32(quint32(time) - mark) < 0;
}

} // namespace

HostedProgram::HostedProgram(const QString &program)
    : ChildProgram(program)
{
}

quint32 HostedProgram::makeHost(const QSize &size)
{
    outer = x.createWindow(x.root(), QRect(QPoint(200, 150), size + QSize(60, 60)));
    x.map(outer);
    hostWindow = x.createWindow(outer, QRect(QPoint(30, 30), size));
    x.map(hostWindow);
    return hostWindow;
}

quint32 HostedProgram::windowIn(quint32 host)
{
    if (!process.waitForStarted(ceiling))
        return 0;
    QElapsedTimer clock;
    clock.start();
    // Polls until the host has exactly one child and that child is viewable, and stops early when
    // the program ends, since no window can come then.
    while (clock.elapsed() < ceiling && process.state() == QProcess::Running) {
        const QList<quint32> children = x.childrenOf(host);
        if (children.size() == 1 && x.isViewable(children.first()))
            return programWindow = children.first();
        QTest::qWait(50);
    }
    // What is read here goes into the warning and not into `said`, so linesWith() will not find it
    // later.
    qWarning("no window of the program in the host; it said: %s",
             process.readAllStandardError().constData());
    return 0;
}

void HostedProgram::takeErrors()
{
    // What the pipe holds by now, not only what the event loop has read of it.
    if (process.state() == QProcess::Running)
        process.waitForReadyRead(0);
    // `said` is only ever appended to, so an offset taken from its size stays valid; deliver()
    // relies on that.
    said += process.readAllStandardError();
}

int HostedProgram::linesWith(const QByteArray &text)
{
    takeErrors();
    return int(said.count(text));
}

QByteArray HostedProgram::pressOf(Qt::MouseButton button)
{
    // The closing comma ends the number: without it, the text for button 1 would also match button
    // 16.
    return deliveredPress + ", button " + QByteArray::number(int(button)) + ',';
}

QByteArray HostedProgram::moveTo(const QPoint &at)
{
    // Here too the comma matters: a move to 200,15 must not match a line for 200,150.
    return deliveredMove + ' ' + QByteArray::number(at.x()) + ',' + QByteArray::number(at.y()) + ',';
}

QByteArray HostedProgram::keyOf(const QByteArray &key)
{
    return deliveredKey + "QKeyEvent(ShortcutOverride, " + key + ',';
}

QByteArrayList HostedProgram::inputSince(int from) const
{
    int start = from;
    // An offset of 0 or one just after a newline starts a line; any other falls inside one, whose
    // rest is skipped.
    if (from > 0 && said.at(from - 1) != '\n') {
        // The line under way at `from` was begun before.
        start = said.indexOf('\n', from);
        if (start < 0)
            return QByteArrayList();
        ++start;
    }
    QByteArrayList lines;
    // Only lines that have their newline are taken. A half-written last line is left for the next
    // call, when the rest may have come.
    for (int end = said.indexOf('\n', start); end >= 0;
         start = end + 1, end = said.indexOf('\n', start)) {
        const QByteArray line = said.mid(start, end - start);
        if (line.contains(deliveredPress) || line.contains(deliveredMove) || line.contains(deliveredKey))
            lines << line;
    }
    return lines;
}

QList<bool> HostedProgram::eventLines(const QByteArrayList &noted, const QByteArrayList &events,
                                      quint32 began, int *found)
{
    QList<bool> taken;
    *found = 0;
    // One pass, in order: `*found` is both the count and the index of the event looked for next.
    // For events A, B and lines A, A, B the result is true, false, true with `*found` 2. The size
    // check must come first, as it guards at() once all events are found.
    for (const QByteArray &line : noted) {
        taken << (*found < events.size() && line.contains(events.at(*found))
                  && !givesTimeBefore(line, began));
        *found += taken.last();
    }
    return taken;
}

QString HostedProgram::deliver(const QStringList &command, const QByteArrayList &events)
{
    // Emptying the pipe before taking `from` puts older output in front of the mark. Lines that
    // the program writes late about older events still land behind it, and `began` tells those
    // apart.
    takeErrors();
    const int from = said.size();
    // Events of the command come after this on the server's clock.
    const quint32 began = x.serverTime();
    const XdoTool::Outcome outcome = XdoTool::perform(command);
    QByteArrayList noted;
    int found = 0;
    // Until each event has its line, or no more can come.
    const auto settled = [&] {
        takeErrors();
        noted = inputSince(from);
        eventLines(noted, events, began, &found);
        return found == events.size() || process.state() != QProcess::Running;
    };
    // After a failed command the wait is skipped, so settled() is called once here to fill `noted`
    // for the report.
    if (!outcome.succeeded() || !QTest::qWaitFor(settled, ceiling))
        settled();
    // Each event takes a line of its own, so equal sizes mean that no line was left over.
    if (outcome.succeeded() && found == events.size() && noted.size() == events.size())
        return QString();
    return account(outcome, began, events, noted);
}

QString HostedProgram::account(const XdoTool::Outcome &command, quint32 began,
                               const QByteArrayList &events, const QByteArrayList &noted)
{
    int found = 0;
    const QList<bool> taken = eventLines(noted, events, began, &found);
    QStringList lines;
    int strays = 0, earlier = 0;
    for (int i = 0; i < noted.size(); ++i) {
        const bool early = givesTimeBefore(noted.at(i), began);
        // An early line is never taken, so it counts as a stray too: `earlier` is a part of
        // `strays`, not an addition to it.
        strays += !taken.at(i);
        earlier += early;
        QString line = QLatin1String("\n        ") + QString::fromLocal8Bit(noted.at(i));
        if (early)
            line += QStringLiteral("  (before the command began)");
        else if (!taken.at(i))
            line += QStringLiteral("  (none of the command's events)");
        lines << line;
    }
    QString what;
    if (!command.succeeded())
        what = QStringLiteral("xdotool failed");
    else if (found < events.size())
        what = QStringLiteral("the program noted no line for event %1 of %2 %3")
                   .arg(found + 1)
                   .arg(events.size())
                   .arg(process.state() == QProcess::Running
                            ? QStringLiteral("within %1 s").arg(ceiling / 1000)
                            : QStringLiteral("before it ended"));
    else
        what = QStringLiteral("the program noted %1 line(s) of input besides the command's %2 "
                              "event(s), %3 of them of events from before the command")
                   .arg(strays)
                   .arg(events.size())
                   .arg(earlier);

    QStringList expected;
    for (const QByteArray &event : events)
        expected << QLatin1Char('"') + QString::fromLatin1(event) + QLatin1Char('"');
    return what + QLatin1String("\n    ") + command.described()
           + QStringLiteral("\n    the program: %1").arg(programState())
           + QStringLiteral("\n    expected since the command began (server time %1): %2")
                 .arg(began)
                 .arg(expected.join(QLatin1String(", ")))
           + QStringLiteral("\n    lines of input noted since then: %1")
                 .arg(lines.isEmpty() ? QStringLiteral("none") : lines.join(QString()))
           + QLatin1String("\n    ") + pointerPlace();
}

QString HostedProgram::programState() const
{
    if (process.state() == QProcess::Running)
        return QStringLiteral("running");
    // Asked before the exit status, which tells something only of a process that has run.
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("did not start: ") + process.errorString();
    if (process.state() == QProcess::Starting)
        return QStringLiteral("starting");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return QStringLiteral("ended with exit code %1").arg(process.exitCode());
}

QString HostedProgram::pointerPlace()
{
    const quint32 under = x.windowUnderPointer();
    const QPoint at = x.pointerIn();
    QString whose = QStringLiteral("a window that is none of the test's or the program's");
    if (under == x.root())
        whose = QStringLiteral("the root");
    else if (under == outer)
        whose = QStringLiteral("the host's parent");
    else if (under == hostWindow)
        whose = QStringLiteral("the host");
    else if (under && under == programWindow)
        whose = QStringLiteral("the program's window");
    QString place = QStringLiteral("the pointer at (%1, %2) on the screen, over window 0x%3 (%4)")
                        .arg(at.x())
                        .arg(at.y())
                        .arg(under, 0, 16)
                        .arg(whose);
    if (programWindow && !x.geometryOf(programWindow).isNull()) {
        const QPoint in = x.pointerIn(programWindow);
        place += QStringLiteral(", at (%1, %2) in the program's window 0x%3")
                     .arg(in.x())
                     .arg(in.y())
                     .arg(programWindow, 0, 16);
    }
    return place;
}

QString HostedProgram::pointAtHost(const QSize &size)
{
    // The pointer comes from elsewhere first: a synced move to where it already is would wait
    // in vain. The move away leaves the program's window, which notes no motion for it.
    const XdoTool::Outcome away = XdoTool::perform({"mousemove", "0", "0"});
    if (!away.succeeded())
        return QStringLiteral("xdotool failed\n    ") + away.described();
    // The host's corner sits at (200 + 30, 150 + 30) on the screen; the program's window
    // covers the host from its corner.
    const QPoint middle(size.width() / 2, size.height() / 2);
    // For a host of 400 x 300 the middle is (200, 150) and the target (430, 330) on the screen.
    // xdotool gets the screen position, while the expected line names the one in the window.
    const QPoint onScreen = QPoint(230, 180) + middle;
    return deliver({"mousemove", "--sync", QString::number(onScreen.x()), QString::number(onScreen.y())},
                   {moveTo(middle)});
}

bool HostedProgram::drawsOn(quint32 host)
{
    // The picture at the time of the call is the reference, so a change that came before it does
    // not count.
    const QByteArray shown = x.grab(host);
    return QTest::qWaitFor([&] { return x.grab(host) != shown; }, ceiling);
}
