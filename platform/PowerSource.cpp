/*
 * Follows one UPower property over the system bus without blocking. The constructor subscribes to
 * changes, then asks for the current value; replies and change signals both end in take(), which
 * alone sets the state and emits only when it differs.
 */
#include "PowerSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const char service[] = "org.freedesktop.UPower";
const char path[] = "/org/freedesktop/UPower";
const char properties[] = "org.freedesktop.DBus.Properties";

} // namespace

PowerSource::PowerSource(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Watched before it is read, so that no change in between goes unseen.
    bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(properties),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    read();
}

void PowerSource::read()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(properties),
        QStringLiteral("Get"));
    get << QString::fromLatin1(service) << QStringLiteral("OnBattery");
    // Until the reply comes, battery stays false. The watcher is a child of this object, so it
    // goes too if the object is destroyed first.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        // An error, such as no UPower service, leaves the last known value in place.
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError())
            take(reply.value().variant().toBool());
        call->deleteLater();
    });
}

void PowerSource::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                    const QStringList &invalidated)
{
    if (interface != QLatin1String(service))
        return;
    // The signal either carries the new value or only names the property as invalidated, which
    // takes a fresh read.
    if (changed.contains(QStringLiteral("OnBattery")))
        take(changed.value(QStringLiteral("OnBattery")).toBool());
    else if (invalidated.contains(QStringLiteral("OnBattery")))
        read();
}

void PowerSource::take(bool onBattery)
{
    // A first reply of false emits nothing, since battery starts false.
    if (battery == onBattery)
        return;
    battery = onBattery;
    emit onBatteryChanged(battery);
}
