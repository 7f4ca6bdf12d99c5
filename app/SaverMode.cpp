#include "SaverMode.h"

#include <cctype>
#include <limits>

namespace {

bool isWindowIdSwitch(const QString &argument)
{
    return argument == QLatin1String("-window-id") || argument == QLatin1String("--window-id");
}

} // namespace

SaverMode::Kind SaverMode::fromArguments(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return Configuration;
    // Taken as they are, before the lower-casing below: XScreenSaver writes them so.
    const QString first = arguments.at(1);
    if (first == QLatin1String("-root") || first == QLatin1String("--root") || isWindowIdSwitch(first))
        return Module;
    const QString mode = first.toLower();
    if (mode == QLatin1String("/s"))
        return FullScreen;
    if (mode.size() >= 2 && mode.at(1) == QLatin1Char('c'))
        return Configuration;
    return Preview;
}

quint32 SaverMode::moduleWindow(const QStringList &arguments, const QString &environmentWindow,
                                QString *problem)
{
    problem->clear();
    // The settings program appends its preview's id to the command line, after -root.
    int at = -1;
    for (int i = 1; i < arguments.size(); ++i) {
        if (isWindowIdSwitch(arguments.at(i)))
            at = i;
    }
    QString text = environmentWindow;
    QString source = QStringLiteral("XSCREENSAVER_WINDOW");
    if (at >= 0) {
        if (at + 1 >= arguments.size()) {
            *problem = arguments.at(at) + QStringLiteral(" needs a window id");
            return 0;
        }
        text = arguments.at(at + 1);
        source = arguments.at(at);
    }
    if (text.isEmpty() && at < 0)
        return 0;
    quint32 id = 0;
    if (!parseWindowId(text, &id)) {
        *problem = QStringLiteral("%1: \"%2\" is no window id (decimal, or hexadecimal after 0x)")
                       .arg(source, text);
        return 0;
    }
    return id;
}

bool SaverMode::parseWindowId(const QString &text, quint32 *id)
{
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? text.mid(2) : text;
    // Digits only: no sign, no blanks, nothing after the number.
    for (const QChar c : digits) {
        const ushort u = c.unicode();
        if (u > 127 || !(hex ? std::isxdigit(u) : std::isdigit(u)))
            return false;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > std::numeric_limits<quint32>::max())
        return false;
    *id = quint32(value);
    return true;
}
