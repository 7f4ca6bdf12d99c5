#include "WaylandProtocolLog.h"

#include <QRegularExpression>

namespace {

// Where each of the log's lines starts: the time in milliseconds, as "%7u.%03u" of a clock
// that wraps after 2^32 microseconds, so for a quarter of an hour in every 72 minutes it
// comes padded with spaces ("[  94809.901]"); since libwayland 1.23 the event queue's name
// follows where it has one ("{Default Queue} ").
const char linePrefix[] = "^\\[ *[0-9]+\\.[0-9]+\\] (?:\\{[^}\\n]*\\} )?";

// Between an interface and an object's number: "wl_seat@12", since libwayland 1.23 "wl_seat#12".
bool namesObject(const QString &interface)
{
    return interface.contains('@') || interface.contains('#');
}

QRegularExpression message(const QString &interface, const QString &name, bool request)
{
    // An interface, or one object of it.
    const QString object = QRegularExpression::escape(interface)
                           + (namesObject(interface) ? QString() : QStringLiteral("[@#]\\d+"));
    return QRegularExpression(QString(linePrefix)
                                  + QString("%1%2\\.%3\\((.*)\\)$")
                                        .arg(request ? QStringLiteral(" -> ") : QString(), object,
                                             QRegularExpression::escape(name)),
                              QRegularExpression::MultilineOption);
}

} // namespace

QProcessEnvironment WaylandProtocolLog::environment()
{
    QProcessEnvironment env;
    env.insert("WAYLAND_DEBUG", "client");
    return env;
}

int WaylandProtocolLog::events(const QByteArray &log, const QString &interface, const QString &event)
{
    int n = 0;
    for (auto it = message(interface, event, false).globalMatch(QString::fromUtf8(log)); it.hasNext();
         it.next())
        ++n;
    return n;
}

QStringList WaylandProtocolLog::requests(const QByteArray &log, const QString &interface,
                                         const QString &request)
{
    QStringList arguments;
    for (auto it = message(interface, request, true).globalMatch(QString::fromUtf8(log)); it.hasNext();)
        arguments << it.next().captured(1);
    return arguments;
}

QByteArray WaylandProtocolLog::fromNewest(const QByteArray &log, const QString &interface,
                                          QString *object)
{
    // The request's line names it as "new id wl_keyboard@40" (or "#40").
    const QByteArray newId = "new id ";
    const QByteArray made = newId + interface.toUtf8();
    const auto at = qMax(log.lastIndexOf(made + '@'), log.lastIndexOf(made + '#'));
    object->clear();
    if (at < 0)
        return QByteArray();
    auto end = at + made.size() + 1;
    while (end < log.size() && log.at(end) >= '0' && log.at(end) <= '9')
        ++end;
    *object = QString::fromUtf8(log.mid(at + newId.size(), end - at - newId.size()));
    return log.mid(log.lastIndexOf('\n', at) + 1);
}

QStringList WaylandProtocolLog::otherLines(const QByteArray &log)
{
    // Up to the last line break: a line still being written is not whole yet.
    const QByteArray whole = log.left(log.lastIndexOf('\n') + 1);
    static const QRegularExpression logLine(linePrefix);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(whole).split('\n', Qt::SkipEmptyParts))
        if (!logLine.match(line).hasMatch())
            lines << line;
    return lines;
}
