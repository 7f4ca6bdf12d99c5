#ifndef URLCATCHER_H
#define URLCATCHER_H

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop's URL handlers, so that a test sees what would have been opened
// without a browser or mail program ever starting.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Installs itself for every scheme in `schemes` ("" covers addresses without one).
    explicit UrlCatcher(const QStringList &schemes);
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void handleUrl(const QUrl &url);

private:
    QStringList schemes;
};

#endif // URLCATCHER_H
