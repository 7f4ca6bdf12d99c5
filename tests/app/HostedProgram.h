#ifndef HOSTEDPROGRAM_H
#define HOSTEDPROGRAM_H

#include "XcbClient.h"

#include <QProcess>
#include <QSize>
#include <QStringList>

// The real program in a child process, drawing into a host window that the test owns as
// another X client, as a host program would. A running child is killed at the end.
class HostedProgram
{
public:
    explicit HostedProgram(const QString &program);
    ~HostedProgram();

    // A mapped host of `size` inside `outer`, a mapped window at (200, 150) on the root; the
    // host's top-left corner lies at (230, 180) on the screen.
    quint32 makeHost(const QSize &size);
    // Waits until the program's window sits viewable inside `host`; 0 if it never does.
    quint32 windowIn(quint32 host);
    // Runs xdotool; its output, or what went wrong.
    static QString xdotool(const QStringList &arguments);

    XcbClient x;
    QProcess process;
    quint32 outer = 0;
};

#endif // HOSTEDPROGRAM_H
