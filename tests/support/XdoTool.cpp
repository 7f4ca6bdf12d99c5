/*
 * Runs the xdotool program once for each action or question and turns its text output into values.
 * Everything goes through perform(), which blocks until the command ends or 30 seconds pass and
 * records how it went. run() and call() add two ways to report a failure, while the searches read
 * the output directly, since finding nothing is an ordinary answer there. The waiting methods
 * repeat a search every 100 ms and let the test's event loop run in between.
 */
#include "XdoTool.h"

#include "XServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

bool XdoTool::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

XdoTool::Outcome XdoTool::perform(const QStringList &arguments, const QString &display)
{
    Outcome outcome;
    outcome.arguments = arguments;
    QProcess process;
    process.setProcessEnvironment(XServer::environmentOf(display));
    process.start(QStringLiteral("xdotool"), arguments);
    // False means either that the program never started or that the time ran out, and error()
    // tells which. exitCode then stays at -1, so succeeded() is false. No event loop runs during
    // this wait.
    if (!process.waitForFinished(30000)) {
        outcome.unfinished = process.error() == QProcess::FailedToStart
                                 ? QStringLiteral("did not start: ") + process.errorString()
                                 : QStringLiteral("had not ended after 30 s");
    } else {
        outcome.crashed = process.exitStatus() == QProcess::CrashExit;
        outcome.exitCode = process.exitCode();
    }
    // Read in both cases, so a command that ran out of time still shows what it wrote until then.
    // If it is still running, the QProcess destructor kills it on return.
    outcome.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

QString XdoTool::Outcome::described() const
{
    QString text = QStringLiteral("xdotool ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ");
    // The order matters: a command that did not end has crashed false and exit code -1, which
    // would otherwise be given as its result.
    if (!unfinished.isEmpty())
        text += unfinished;
    else if (crashed)
        text += QStringLiteral("crashed");
    else
        text += QStringLiteral("exit code %1").arg(exitCode);
    const QString said = errors.trimmed();
    return text
           + (said.isEmpty() ? QStringLiteral(", no error output")
                             : QStringLiteral(", error output \"%1\"").arg(said));
}

bool XdoTool::run(const QStringList &arguments, QString *output, const QString &display)
{
    const Outcome outcome = perform(arguments, display);
    if (output)
        *output = outcome.output;
    if (!outcome.succeeded())
        qWarning("%s", qPrintable(outcome.described()));
    return outcome.succeeded();
}

QString XdoTool::call(const QStringList &arguments, const QString &display)
{
    const Outcome outcome = perform(arguments, display);
    // The failure goes into the returned text, so a comparison with the expected output shows the
    // reason by itself.
    if (!outcome.succeeded())
        return QStringLiteral("failed: ") + outcome.described();
    return outcome.output.trimmed();
}

qulonglong XdoTool::findWindow(qint64 pid, const QString &titlePattern, const QString &display)
{
    // A search that finds nothing fails, with nothing to say: no window yet.
    const QString output = perform({QStringLiteral("search"), QStringLiteral("--all"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid), QStringLiteral("--name"), titlePattern},
                                   display)
                               .output;
    const QStringList ids = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return ids.isEmpty() ? 0 : ids.first().trimmed().toULongLong();
}

qulonglong XdoTool::waitForWindow(qint64 pid, const QString &titlePattern, int timeoutMs,
                                  const QString &display)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qulonglong window = findWindow(pid, titlePattern, display);
        // The deadline is looked at after the search, so a timeout of 0 still searches once. A
        // timeout of -1 never expires.
        if (window || deadline.hasExpired())
            return window;
        QTest::qWait(100);
    }
}

QRect XdoTool::geometry(qulonglong window, const QString &display)
{
    QString output;
    if (!run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)},
             &output, display))
        return QRect();
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Each line is a name and a number, such as WIDTH=640. Names not listed here are skipped,
        // and a value that is missing stays 0.
        const QString name = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (name == QLatin1String("X"))
            x = value;
        else if (name == QLatin1String("Y"))
            y = value;
        else if (name == QLatin1String("WIDTH"))
            w = value;
        else if (name == QLatin1String("HEIGHT"))
            h = value;
    }
    return QRect(x, y, w, h);
}

QStringList XdoTool::windowsOf(qint64 pid, const QString &display)
{
    const QString ids = perform({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), QString::number(pid)},
                                display)
                            .output;
    QStringList result;
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRect r = geometry(id.toULongLong(), display);
        // A window of 640 by 480 at (10, 20) becomes "640x480+10+20". One that goes away after the
        // search gives "0x0+0+0".
        result << QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    }
    // The order is that of text, not of size: "1000x50+0+0" comes before "640x480+0+0". Lists to
    // compare with must be sorted the same way.
    result.sort();
    return result;
}

QStringList XdoTool::waitForWindows(qint64 pid, const QStringList &expected, const QString &display)
{
    QDeadlineTimer deadline(30000);
    QStringList seen;
    do {
        seen = windowsOf(pid, display);
        // An empty `expected` matches at once if the process has no window yet.
        if (seen == expected)
            break;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return seen;
}

bool XdoTool::click(qulonglong window, const QPoint &local)
{
    const QString id = QString::number(window);
    // From the corner first: a synced move to where the pointer already is would wait in vain.
    return run({QStringLiteral("windowraise"), id, QStringLiteral("mousemove"), QStringLiteral("0"),
                QStringLiteral("0"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                QStringLiteral("--window"), id, QString::number(local.x()), QString::number(local.y()),
                QStringLiteral("click"), QStringLiteral("1")});
}

bool XdoTool::key(qulonglong window, const QString &keyName)
{
    const QString id = QString::number(window);
    // The key goes to whichever window has the focus, so the command waits for the focus to arrive
    // before it sends the key.
    return run({QStringLiteral("windowraise"), id, QStringLiteral("windowfocus"),
                QStringLiteral("--sync"), id, QStringLiteral("key"), keyName});
}
