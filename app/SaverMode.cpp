#include "SaverMode.h"

#include <cctype>
#include <limits>

namespace {

bool isWindowIdSwitch(const QString &argument)
{
    return argument == QLatin1String("-window-id") || argument == QLatin1String("--window-id");
}

// `argument` with a leading "--" cut to "-": XScreenSaver takes options in both forms.
QString singleDash(const QString &argument)
{
    return argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
}

// The option at `*i` when it is one of the frame options (--delay with its value, --fps,
// --no-fps, either dash form), read into `options` with `*i` on its last word; false for any
// other option. A bad or missing value gives a one-line `problem`.
bool frameOption(const QStringList &arguments, int *i, SaverMode::ModuleOptions *options,
                 QString *problem)
{
    const QString option = singleDash(arguments.at(*i));
    if (option == QLatin1String("-fps") || option == QLatin1String("-no-fps")) {
        options->fps = option == QLatin1String("-fps");
        return true;
    }
    if (option != QLatin1String("-delay"))
        return false;
    if (*i + 1 >= arguments.size()) {
        *problem = arguments.at(*i) + QStringLiteral(" needs a number of microseconds");
        return true;
    }
    const QString value = arguments.at(++*i);
    // Plain decimal digits, as for window ids: no sign, no blanks.
    bool ok = !value.isEmpty();
    for (const QChar c : value)
        ok = ok && c.unicode() < 128 && std::isdigit(c.unicode());
    const qulonglong microseconds = ok ? value.toULongLong(&ok, 10) : 0;
    if (!ok || microseconds > qulonglong(std::numeric_limits<int>::max())) {
        *problem =
            QStringLiteral("%1: \"%2\" is no number of microseconds").arg(arguments.at(*i - 1), value);
        return true;
    }
    options->delay = int(microseconds);
    return true;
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
    if (first == QLatin1String("--background"))
        return Background;
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("/?"))
        return Help;
    if (first == QLatin1String("--version"))
        return Version;
    const QString mode = first.toLower();
    if (mode == QLatin1String("/s"))
        return FullScreen;
    if (mode.size() >= 2 && mode.at(1) == QLatin1Char('c'))
        return Configuration;
    return Preview;
}

quint32 SaverMode::previewWindow(const QStringList &arguments, QString *problem)
{
    problem->clear();
    if (arguments.size() < 3) {
        *problem = arguments.value(1) + QStringLiteral(" needs the handle of the window to draw in");
        return 0;
    }
    // toInt gives 0 for whatever is not such a number; going through quint32 keeps negative
    // numbers defined.
    return quint32(arguments.at(2).toInt(nullptr, 10));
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

bool SaverMode::moduleOptions(const QStringList &arguments, ModuleOptions *options, QString *problem)
{
    problem->clear();
    *options = ModuleOptions();
    for (int i = 1; i < arguments.size(); ++i) {
        if (frameOption(arguments, &i, options, problem)) {
            if (!problem->isEmpty())
                return false;
            continue;
        }
        const QString option = singleDash(arguments.at(i));
        if (option == QLatin1String("-root") || option == QLatin1String("-install")
            || option == QLatin1String("-mono"))
            continue;
        if (option != QLatin1String("-window-id") && option != QLatin1String("-visual")) {
            *problem = QStringLiteral("unknown option \"%1\"").arg(arguments.at(i));
            return false;
        }
        // The window id is moduleWindow()'s to judge; it is only stepped over here.
        if (i + 1 >= arguments.size()) {
            if (option == QLatin1String("-window-id"))
                continue;
            *problem = arguments.at(i) + QStringLiteral(" needs a value");
            return false;
        }
        ++i;
    }
    return true;
}

bool SaverMode::backgroundOptions(const QStringList &arguments, BackgroundOptions *options,
                                  QString *problem)
{
    problem->clear();
    *options = BackgroundOptions();
    // The switch itself comes first.
    for (int i = 2; i < arguments.size(); ++i) {
        if (frameOption(arguments, &i, options, problem)) {
            if (!problem->isEmpty())
                return false;
            continue;
        }
        if (arguments.at(i) != QLatin1String("--pause-on-battery")) {
            *problem = QStringLiteral("unknown option \"%1\"").arg(arguments.at(i));
            return false;
        }
        options->pauseOnBattery = true;
    }
    return true;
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
