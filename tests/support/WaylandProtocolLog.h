#ifndef WAYLANDPROTOCOLLOG_H
#define WAYLANDPROTOCOLLOG_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a Wayland client's library writes on standard error with WAYLAND_DEBUG=client: a line
// for each request it sends ("[time]  -> wl_pointer@12.set_cursor(...)") and each event it
// has received ("[time] wl_pointer@12.motion(...)"). Events in it have reached the client.
// libwayland 1.23 writes objects as "wl_pointer#12" and puts the event queue's name after
// the time ("[time] {Default Queue}  -> ..."); both forms are read.
class WaylandProtocolLog
{
public:
    // The variable that turns the log on.
    static QProcessEnvironment environment();
    // How many `event`s of objects of `interface` the client has received, e.g. ("wl_pointer",
    // "motion").
    static int events(const QByteArray &log, const QString &interface, const QString &event);
    // The arguments of each `request` the client sent to objects of `interface`, in order.
    static QStringList requests(const QByteArray &log, const QString &interface, const QString &request);
    // The log from the line on where the client made its newest object of `interface`, whose
    // name (e.g. "wl_keyboard@40") goes to `object`; empty, and `object` too, if it made none.
    // Names of objects gone are used again: what an object got before that line was another's.
    static QByteArray fromNewest(const QByteArray &log, const QString &interface, QString *object);
    // The whole lines that are not the log's: what the client itself said.
    static QStringList otherLines(const QByteArray &log);
};

#endif // WAYLANDPROTOCOLLOG_H
