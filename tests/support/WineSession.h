#ifndef WINESESSION_H
#define WINESESSION_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A wine prefix of a test's own with its wine server kept up between the Windows programs it
// runs there (the screen-saver-running flag and the registry live in that server), on the
// test's X display.
class WineSession
{
public:
    // A session in `prefix`.
    explicit WineSession(const QString &prefix);
    ~WineSession();

    // Makes the prefix (afresh when `fresh`: anything there before is removed) and starts its
    // server; false, with the reason in error(), if it cannot.
    bool start(bool fresh = false);
    // Ends the server and whatever still runs in the prefix, nothing else; the registry is
    // then on disk.
    void stop();
    QString error() const { return failure; }

    // Starts `program` (a Unix or a Windows path) under wine; the caller owns the process.
    QProcess *startProgram(const QString &program, const QStringList &arguments) const;
    // Runs it to its end, up to `timeoutMs`; its exit code, or -1 if it did not end in time.
    int run(const QString &program, const QStringList &arguments, QString *output = nullptr,
            int timeoutMs = 300000) const;
    // The Unix path of a path on the prefix's drive C:, e.g. "windows/system32".
    QString driveC(const QString &path) const;

    const QString prefix;
    QString wine;
    QProcessEnvironment environment;

private:
    bool server(const QString &option) const;

    QString failure;
    bool running = false;
};

#endif // WINESESSION_H
