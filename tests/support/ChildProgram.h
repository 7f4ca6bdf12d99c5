#ifndef CHILDPROGRAM_H
#define CHILDPROGRAM_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program in a child process of the test. One still running at the end is killed.
class ChildProgram
{
public:
    explicit ChildProgram(const QString &program);
    virtual ~ChildProgram();

    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    // Starts it on `display` (or on $DISPLAY when that is empty), with `extra` added to the
    // environment of this process.
    void start(const QStringList &arguments, const QProcessEnvironment &extra = QProcessEnvironment(),
               const QString &display = QString());
    // From now on what it writes on standard error is kept for errors() and, with `passOn`,
    // passed on to this process's, for the log of a failure. A later call changes `passOn`.
    void keepErrors(bool passOn = true);
    QByteArray errors() const { return kept; }
    // One line of its standard output, waiting up to `timeoutMs`; null when none comes.
    QString readLine(int timeoutMs = 30000);
    // The user and system time the program has used so far, in seconds (0 when not running).
    double cpuSeconds() const;

    QProcess process;

private:
    QByteArray kept;
    // What keepErrors() last asked for: a later call replaces it.
    QMetaObject::Connection keeping;
};

#endif // CHILDPROGRAM_H
