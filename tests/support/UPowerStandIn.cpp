/*
 * Runs a private D-Bus daemon and a mock UPower service as two child processes. start() writes the
 * bus configuration into the temporary directory, reads the address the daemon prints and hands it
 * to the mock through its environment, so the bus has to be up first. The readiness check and
 * later property changes both go through call(), which runs dbus-send against that same address.
 */
#include "UPowerStandIn.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

namespace {

// Debian's python3, which has the dbusmock package, whatever else PATH finds first.
QString python()
{
    const QString system = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return system.isEmpty() ? QStandardPaths::findExecutable("python3") : system;
}

const char busConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// Gives the process ten seconds to end on the terminate request before killing it; one that never
// started or has already ended is left alone.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

UPowerStandIn::~UPowerStandIn()
{
    // The service goes before the bus, so that it does not lose its connection while it still
    // runs.
    stop(upower);
    stop(bus);
}

QString UPowerStandIn::missing()
{
    QStringList lacking;
    for (const char *program : {"dbus-daemon", "dbus-send"})
        if (QStandardPaths::findExecutable(program).isEmpty())
            lacking << program;
    // Importing the module with the interpreter that start() uses also catches a python3 that is
    // there but lacks the package: the import then fails and the exit code is not 0.
    QProcess probe;
    probe.start(python(), {"-c", "import dbusmock"});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        lacking << "python3-dbusmock";
    return lacking.join(", ");
}

bool UPowerStandIn::start(bool onBattery)
{
    if (!dir.isValid())
        return false;
    QFile config(dir.filePath("system.conf"));
    // The %1 in the listen element becomes the temporary directory, in which the daemon makes a
    // socket under a name it picks itself; hence the address has to be read from its output.
    const QByteArray text = QString::fromLatin1(busConfig).arg(dir.path()).toUtf8();
    if (!config.open(QIODevice::WriteOnly) || config.write(text) != text.size())
        return false;
    config.close();
    bus.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address"});
    if (!bus.waitForStarted()) {
        std::fprintf(stderr, "UPowerStandIn: no dbus-daemon\n");
        return false;
    }
    // One minute for the bus and the service together: the loop that waits for UPower runs against
    // this same deadline.
    const QDeadlineTimer deadline(60000);
    while (!bus.canReadLine() && !deadline.hasExpired() && bus.state() == QProcess::Running)
        bus.waitForReadyRead(1000);
    busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    if (busAddress.isEmpty()) {
        std::fprintf(stderr, "UPowerStandIn: the bus named no address\n");
        return false;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
    upower.setProcessEnvironment(env);
    upower.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    upower.start(python(), {"-m", "dbusmock", "--system", "--template", "upower", "--parameters",
                            onBattery ? "{\"OnBattery\": true}" : "{\"OnBattery\": false}"});
    if (!upower.waitForStarted())
        return false;
    // Up once it answers on the bus.
    while (!deadline.hasExpired() && upower.state() == QProcess::Running) {
        // waitForStarted() only tells that python runs. Reading a property succeeds once the mock
        // has taken its name on the bus and offers the object.
        if (call({"--dest=org.freedesktop.UPower", "/org/freedesktop/UPower",
                  "org.freedesktop.DBus.Properties.Get", "string:org.freedesktop.UPower",
                  "string:OnBattery"}))
            return true;
        QTest::qWait(100);
    }
    std::fprintf(stderr, "UPowerStandIn: UPower did not come up on the bus\n");
    return false;
}

bool UPowerStandIn::setOnBattery(bool onBattery)
{
    return call({"--dest=org.freedesktop.UPower", "/org/freedesktop/UPower",
                 "org.freedesktop.DBus.Properties.Set", "string:org.freedesktop.UPower",
                 "string:OnBattery", onBattery ? "variant:boolean:true" : "variant:boolean:false"});
}

bool UPowerStandIn::call(const QStringList &arguments) const
{
    QProcess send;
    // With --print-reply dbus-send waits for the answer and exits with an error when the call
    // fails; without it the exit code would say nothing about the service.
    send.start("dbus-send", QStringList{"--bus=" + busAddress, "--print-reply"} + arguments);
    return send.waitForFinished(30000) && send.exitStatus() == QProcess::NormalExit
           && send.exitCode() == 0;
}
