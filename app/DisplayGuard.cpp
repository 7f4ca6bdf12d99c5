#include "DisplayGuard.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

// The message handler is a plain function, so what it needs lives here. The toolkit may
// already run a thread of its own (the X event reader) while the application is being built.
std::mutex mutex;
QVector<HeldMessage> held;
QByteArray failureLine;
QtMessageHandler previousHandler = nullptr;
bool watching = false;

void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // While the application object is being built, the only fatal error is the one of a
    // windowing system that cannot be reached: one line and a plain exit, no abort.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "vantrel: %s\n", failureLine.constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    std::lock_guard<std::mutex> lock(mutex);
    held.append(HeldMessage{type, context.file, context.line, context.function, context.category, text});
}

// What the windowing system will be asked to open, as the command line and the environment
// name it; the toolkit reads "--name" like "-name".
QByteArray describeFailure(int argc, char **argv)
{
    QByteArray display = qgetenv("DISPLAY");
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    bool displayNamed = qEnvironmentVariableIsSet("DISPLAY");
    for (int i = 1; i + 1 < argc; ++i) {
        QByteArray argument(argv[i]);
        if (argument.startsWith("--"))
            argument.remove(0, 1);
        if (argument == "-display") {
            display = argv[++i];
            displayNamed = true;
        } else if (argument == "-platform") {
            platform = argv[++i];
        }
    }
    if (platform.startsWith("wayland")) {
        const QByteArray compositor = qgetenv("WAYLAND_DISPLAY");
        return "cannot reach the Wayland compositor \""
               + (compositor.isEmpty() ? QByteArray("wayland-0") : compositor)
               + "\" (or Qt's Wayland plugin is not installed)";
    }
    if (!platform.isEmpty() && !platform.contains("xcb"))
        return "cannot open a display: the platform plugin \"" + platform + "\" cannot be started";
    if (!displayNamed)
        return "cannot open a display: DISPLAY is not set";
    return "cannot open display \"" + display + "\"";
}

} // namespace

DisplayGuard::DisplayGuard(int argc, char **argv)
{
    std::lock_guard<std::mutex> lock(mutex);
    failureLine = describeFailure(argc, argv);
    previousHandler = qInstallMessageHandler(hold);
    watching = true;
}

DisplayGuard::~DisplayGuard()
{
    release();
}

void DisplayGuard::release()
{
    QVector<HeldMessage> messages;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!watching)
            return;
        watching = false;
        qInstallMessageHandler(previousHandler);
        messages.swap(held);
    }
    for (const HeldMessage &m : std::as_const(messages)) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}
