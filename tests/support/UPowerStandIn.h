#ifndef UPOWERSTANDIN_H
#define UPOWERSTANDIN_H

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A system bus of the test's own (dbus-daemon with a configuration of its own) with UPower
// played by python3-dbusmock's upower template on it. Programs reach it through
// DBUS_SYSTEM_BUS_ADDRESS. Both end with the object.
class UPowerStandIn
{
public:
    ~UPowerStandIn();

    // Empty when dbus-daemon, dbus-send and python3 with dbusmock are there, else what lacks.
    static QString missing();

    // The bus and the service, with OnBattery as given; false, with the reason on standard
    // error, if they do not come up.
    bool start(bool onBattery);
    // The value of DBUS_SYSTEM_BUS_ADDRESS for its clients.
    QString address() const { return busAddress; }
    // Sets UPower's OnBattery through the bus, as the daemon does when the mains come or go
    // (it sends PropertiesChanged). False if the call fails.
    bool setOnBattery(bool onBattery);

private:
    bool call(const QStringList &arguments) const;
    QTemporaryDir dir;
    QProcess bus;
    QProcess upower;
    QString busAddress;
};

#endif // UPOWERSTANDIN_H
