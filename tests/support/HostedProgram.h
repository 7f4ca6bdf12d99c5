#ifndef HOSTEDPROGRAM_H
#define HOSTEDPROGRAM_H

#include "ChildProgram.h"
#include "XcbClient.h"
#include "XdoTool.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSize>

// The real program in a child process, drawing into a host window that the test owns as
// another X client, as a host program would.
class HostedProgram : public ChildProgram
{
public:
    explicit HostedProgram(const QString &program);

    // How long any wait here, and in the tests of a hosted program, may last before what it
    // waits for counts as never coming: a ceiling for busy machines, not a time that anything
    // is expected to take.
    static constexpr int ceiling = 60000;

    // A mapped host of `size` inside `outer`, a mapped window at (200, 150) on the root; the
    // host's top-left corner lies at (230, 180) on the screen.
    quint32 makeHost(const QSize &size);
    // Waits until the program's window sits viewable inside `host`; 0 if it never does.
    quint32 windowIn(quint32 host);
    // Lines that the program has written to its standard error so far with `text` in them;
    // what it wrote is kept in `said`.
    int linesWith(const QByteArray &text);

    // QT_LOGGING_RULES under which the toolkit in the program notes the input it hands to the
    // program's window: a line with one of the texts below for each press, move or key.
    static const QString inputLogged;
    static const QByteArray deliveredPress;
    static const QByteArray deliveredMove;
    static const QByteArray deliveredKey;
    // What such a line says of one event, up to where it goes on with the event's time:
    // a press of `button`, a move to `at` in the program's window (in device pixels), a
    // press of the key `key` as Qt names it, e.g. "Key_Escape".
    static QByteArray pressOf(Qt::MouseButton button);
    static QByteArray moveTo(const QPoint &at);
    static QByteArray keyOf(const QByteArray &key);

    // Runs one xdotool command and waits until the program has noted, since the command
    // began, a line for each of `events` in turn (one that says the event and, where it gives
    // a time, a time not before the command's); empty when it has and noted no other line of
    // input meanwhile. Else what happened: how xdotool ended and what it said, how the
    // program stands, the lines of input noted since the command began as the program wrote
    // them, and where the pointer is and over which window.
    QString deliver(const QStringList &command, const QByteArrayList &events);
    // Moves the pointer onto the middle of the host that makeHost(size) made, and waits
    // until the program has noted the move there (the program's window covering the host):
    // input sent after this is all that the program notes after it. Empty when it has, else
    // what happened, as for deliver().
    QString pointAtHost(const QSize &size);
    // Waits until `host` shows a picture other than the present one: the program drew on.
    bool drawsOn(quint32 host);

    XcbClient x;
    quint32 outer = 0;
    QByteArray said;

private:
    // Adds to `said` what the program has written by now.
    void takeErrors();
    // The lines of input in `said` that begin at `from` or later.
    QByteArrayList inputSince(int from) const;
    // Which of `noted` are the lines of `events`, and in `found` for how many of them there
    // is one: each event in turn takes the first line after the one before's that says it
    // and, where it gives a time, one not before `began`.
    static QList<bool> eventLines(const QByteArrayList &noted, const QByteArrayList &events,
                                  quint32 began, int *found);
    QString account(const XdoTool::Outcome &command, quint32 began, const QByteArrayList &events,
                    const QByteArrayList &noted);
    QString programState() const;
    QString pointerPlace();

    quint32 hostWindow = 0;
    quint32 programWindow = 0;
};

#endif // HOSTEDPROGRAM_H
