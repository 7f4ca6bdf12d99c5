#ifndef POWERSOURCE_H
#define POWERSOURCE_H

#include <QObject>

// Whether the machine runs on battery, as UPower says on the system bus: its property
// OnBattery, followed as it changes. Without UPower (no system bus, no service) the machine
// counts as on mains power.
class PowerSource : public QObject
{
    Q_OBJECT

public:
    explicit PowerSource(QObject *parent = nullptr);

    bool onBattery() const { return battery; }

signals:
    void onBatteryChanged(bool onBattery);

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    void read();
    void take(bool onBattery);

    bool battery = false;
};

#endif // POWERSOURCE_H
