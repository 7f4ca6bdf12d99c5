// vantrel-enable: lists the Vantrel beside this command among the programs of the user's
// XScreenSaver (~/.xscreensaver); with --remove it takes Vantrel out again. The file is
// replaced at once (a new file beside it, then a rename), keeps its mode, and what it held
// before is kept as .bak beside it. A file that is a link is changed where it points to.
#include "XScreenSaverFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

const char usage[] =
    "usage: vantrel-enable [--remove]\n"
    "  adds Vantrel to the programs of XScreenSaver in ~/.xscreensaver, or with --remove\n"
    "  takes it out; the file before is kept as ~/.xscreensaver.bak\n";

int fail(const QString &text)
{
    std::fprintf(stderr, "vantrel-enable: %s\n", qPrintable(text));
    return 1;
}

// Writes `bytes` to `path` through a new file beside it and a rename; `mode` unless it is 0.
bool replace(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || (mode && !file.setPermissions(mode)) || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A path that XScreenSaver's command line takes as it is, with no quoting.
bool isPlainPath(const QString &path)
{
    for (const QChar c : path) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("/._+-").contains(c))
            return false;
    }
    return !path.isEmpty();
}

// The C locale of a bare environment (a daemon's, a script's, `env -i`) has no UTF-8, which Qt
// 6 needs: it takes C.UTF-8 instead and says so in four lines of its own, before this
// command's one line. The command writes English and Qt reads file names as UTF-8 anyway, so
// it takes C.UTF-8 itself, quietly. Any other locale is left to Qt.
void useUtf8InTheCLocale()
{
    QByteArray locale = qgetenv("LC_ALL");
    if (locale.isEmpty())
        locale = qgetenv("LC_CTYPE");
    if (locale.isEmpty())
        locale = qgetenv("LANG");
    if (locale.isEmpty() || locale == "C" || locale == "POSIX")
        qputenv("LC_ALL", "C.UTF-8");
}

} // namespace

int main(int argc, char *argv[])
{
    useUtf8InTheCLocale();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments == QStringList{QStringLiteral("--help")}
        || arguments == QStringList{QStringLiteral("-h")}) {
        std::fputs(usage, stdout);
        return 0;
    }
    const bool remove = arguments == QStringList{QStringLiteral("--remove")};
    if (!arguments.isEmpty() && !remove) {
        std::fprintf(stderr, "vantrel-enable: unknown argument \"%s\"\n%s",
                     qPrintable(arguments.first()), usage);
        return 2;
    }
    const QString program =
        QFileInfo(app.applicationDirPath() + QStringLiteral("/vantrel")).canonicalFilePath();
    if (!remove && !isPlainPath(program))
        return fail(program.isEmpty() ? QStringLiteral("there is no vantrel beside this command in ")
                                            + app.applicationDirPath()
                                      : QStringLiteral("the path %1 would need quoting").arg(program));

    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::homePath();
    const QString path = home + QStringLiteral("/.xscreensaver");
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return fail(QStringLiteral("%1 is a link to %2, which does not exist; nothing was changed")
                        .arg(path, info.symLinkTarget()));
    // A link is followed: the file it points to is the one XScreenSaver reads and changes.
    const QString target = info.exists() ? info.canonicalFilePath() : path;
    QByteArray before;
    if (info.exists()) {
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(target, file.errorString()));
        before = file.readAll();
    }
    const XScreenSaverFile settings(before);
    if (!settings.problem().isEmpty())
        return fail(QStringLiteral("%1: %2; it is left as it is").arg(target, settings.problem()));
    const QByteArray after = remove ? settings.withoutVantrel()
                                    : settings.withVantrel(program.toLocal8Bit() + " --root");
    if (after == before && (info.exists() || remove)) {
        std::printf("%s %s Vantrel; nothing was changed\n", qPrintable(path),
                    remove ? "does not list" : "lists");
        return 0;
    }

    QString error;
    const QFileDevice::Permissions mode = info.exists() ? QFile::permissions(target)
                                                        : QFileDevice::Permissions();
    const QString backup = target + QStringLiteral(".bak");
    if (info.exists() && !replace(backup, before, mode, &error))
        return fail(error + QStringLiteral("; nothing was changed"));
    // Emptied, the file goes, as it was before Vantrel was first added to no file at all.
    if (after.isEmpty() && remove) {
        if (!QFile::remove(target))
            return fail(QStringLiteral("cannot remove %1; it is unchanged").arg(target));
    } else if (!replace(target, after, mode, &error)) {
        return fail(error + QStringLiteral("; %1 is unchanged").arg(target));
    }
    std::printf("%s %s Vantrel%s\n", qPrintable(path), remove ? "no longer lists" : "now lists",
                info.exists()
                    ? qPrintable(QStringLiteral(" (the file before is ") + backup + QLatin1Char(')'))
                    : "");
    return 0;
}
