#ifndef SEAWINDOW_H
#define SEAWINDOW_H

#include <QByteArray>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopedPointer>

// A Qt Quick window of the test's own whose scene is a piece of QML that may import the
// module Vantrel from the build tree; `item("name")` finds an item by its objectName.
class SeaWindow
{
public:
    // `qml` is the root item's source; `status` says what went wrong when `root` is null.
    explicit SeaWindow(const QByteArray &qml, const QSize &size = QSize(640, 360));
    ~SeaWindow();

    QQuickItem *item(const QString &name) const;
    // The window's frame as the scene graph last drew it, as 32-bit RGB.
    QImage grab();
    // An item's property as a number, e.g. the sea's "frames".
    qint64 number(const QString &name, const char *property) const;
    // Waits (up to a generous ceiling) until the sea named `name` has drawn `more` frames
    // beyond what it had when asked.
    bool waitForFrames(const QString &name, qint64 more);
    // Has the window draw a frame of its own that begins after the call, and waits (up to a
    // generous ceiling) until it is on the screen: whatever an item asked to draw before the
    // call is drawn by then. False when no frame came, e.g. for a hidden window.
    bool drawFrame();

    QQmlEngine engine;
    QQuickWindow window;
    QScopedPointer<QQuickItem> root;
    QString status;
};

#endif // SEAWINDOW_H
