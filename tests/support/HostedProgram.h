#ifndef HOSTEDPROGRAM_H
#define HOSTEDPROGRAM_H

#include "ChildProgram.h"
#include "XcbClient.h"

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

    XcbClient x;
    quint32 outer = 0;
};

#endif // HOSTEDPROGRAM_H
