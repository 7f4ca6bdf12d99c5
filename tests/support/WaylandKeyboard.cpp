#include "WaylandKeyboard.h"

#include "SwaySession.h"

#include <QDeadlineTimer>
#include <QTest>

#include <cstdio>

namespace {

const int ceiling = 60000;

// Until the seat's keyboards are `count` (0 or 1), or `alive` says no.
template<typename Alive>
bool waitForKeyboards(const SwaySession &session, int count, Alive alive)
{
    const QDeadlineTimer deadline(ceiling);
    while (alive()) {
        if (session.inputDevices().count(QStringLiteral("keyboard")) == count)
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return false;
}

} // namespace

WaylandKeyboard::WaylandKeyboard()
    : wtype(QStringLiteral("wtype"))
{
}

bool WaylandKeyboard::start(const SwaySession &session)
{
    this->session = &session;
    // "-": the text comes on standard input, which wtype reads with its keyboard made.
    wtype.process.setProcessEnvironment(session.clientEnvironment());
    wtype.process.setProcessChannelMode(QProcess::ForwardedChannels);
    wtype.process.setArguments({"-"});
    wtype.process.start();
    if (!wtype.process.waitForStarted())
        return false;
    if (waitForKeyboards(session, 1, [this] { return waiting(); }))
        return true;
    std::fprintf(stderr, "WaylandKeyboard: %s; the seat has: %s\n",
                 waiting() ? "wtype's keyboard did not reach the seat"
                           : qPrintable(QString("wtype ended (exit code %1) before its text came")
                                            .arg(wtype.process.exitCode())),
                 qPrintable(session.inputDevices().join(", ")));
    return false;
}

bool WaylandKeyboard::waiting() const
{
    return wtype.process.state() == QProcess::Running;
}

bool WaylandKeyboard::type(const QByteArray &text)
{
    if (!waiting())
        return false;
    wtype.process.write(text);
    wtype.process.closeWriteChannel();
    if (!wtype.process.waitForFinished(30000) || wtype.process.exitStatus() != QProcess::NormalExit
        || wtype.process.exitCode() != 0)
        return false;
    // A keyboard made after this one is a new one to the clients too.
    return waitForKeyboards(*session, 0, [] { return true; });
}
