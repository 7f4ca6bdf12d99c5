#include "WaylandKeyboard.h"

#include "SwaySession.h"

WaylandKeyboard::WaylandKeyboard()
    : wtype(QStringLiteral("wtype"))
{
}

bool WaylandKeyboard::start(const SwaySession &session)
{
    // "-": the text comes on standard input, which wtype reads with its keyboard made.
    wtype.process.setProcessEnvironment(session.clientEnvironment());
    wtype.process.setProcessChannelMode(QProcess::ForwardedChannels);
    wtype.process.setArguments({"-"});
    wtype.process.start();
    return wtype.process.waitForStarted();
}

bool WaylandKeyboard::type(const QByteArray &text)
{
    wtype.process.write(text);
    wtype.process.closeWriteChannel();
    return wtype.process.waitForFinished(30000) && wtype.process.exitStatus() == QProcess::NormalExit
           && wtype.process.exitCode() == 0;
}
