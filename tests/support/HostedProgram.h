#ifndef HOSTEDPROGRAM_H
#define HOSTEDPROGRAM_H

#include "ChildProgram.h"
#include "XcbClient.h"

#include <QByteArray>
#include <QSize>

// The real program in a child process, drawing into a host window that the test owns as
// another X client, as a host program would.
class HostedProgram : public ChildProgram
{
public:
    explicit HostedProgram(const QString &program);

    // A mapped host of `size` inside `outer`, a mapped window at (200, 150) on the root; the
    // host's top-left corner lies at (230, 180) on the screen.
    quint32 makeHost(const QSize &size);
    // Waits until the program's window sits viewable inside `host`; 0 if it never does.
    quint32 windowIn(quint32 host);
    // Moves the pointer onto the middle of the host that makeHost(size) made; false if it
    // could not.
    static bool pointAtHost(const QSize &size);
    // Lines that the program has written to its standard error so far with `text` in them;
    // what it wrote is kept in `said`.
    int linesWith(const QByteArray &text);

    // QT_LOGGING_RULES under which the toolkit in the program notes the input it hands to the
    // program's window: a line with one of the texts below for each press, move or key.
    static const QString inputLogged;
    static const QByteArray deliveredPress;
    static const QByteArray deliveredMove;
    static const QByteArray deliveredKey;
    // Runs one xdotool command and waits until the program has noted `events` more lines with
    // `delivered`; false if it does not.
    bool deliver(const QStringList &command, const QByteArray &delivered, int events);
    // Waits until `host` shows a picture other than the present one: the program drew on.
    bool drawsOn(quint32 host);

    XcbClient x;
    quint32 outer = 0;
    QByteArray said;
};

#endif // HOSTEDPROGRAM_H
