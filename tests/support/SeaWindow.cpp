#include "SeaWindow.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QtTest>

#include <memory>

SeaWindow::SeaWindow(const QByteArray &qml, const QSize &size)
{
    engine.addImportPath(QStringLiteral(VANTREL_BINARY_DIR "/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("file:///seawindow.qml")));
    root.reset(qobject_cast<QQuickItem *>(component.create()));
    if (!root) {
        status = component.errorString();
        return;
    }
    root->setSize(size);
    root->setParentItem(window.contentItem());
    window.resize(size);
}

SeaWindow::~SeaWindow()
{
    // The items go before the window whose scene graph draws them.
    root.reset();
}

QQuickItem *SeaWindow::item(const QString &name) const
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root.data();
    return root->findChild<QQuickItem *>(name);
}

QImage SeaWindow::grab()
{
    return window.grabWindow().convertToFormat(QImage::Format_RGB32);
}

qint64 SeaWindow::number(const QString &name, const char *property) const
{
    const QQuickItem *found = item(name);
    return found ? found->property(property).toLongLong() : -1;
}

bool SeaWindow::waitForFrames(const QString &name, qint64 more)
{
    const qint64 target = number(name, "frames") + more;
    return QTest::qWaitFor([&] { return number(name, "frames") >= target; }, 60000);
}

bool SeaWindow::drawFrame()
{
    // Frames are swapped on the render thread: counted here, on the window's. A frame under
    // way at the call may have synchronised the items before it: the second frame asked for
    // cannot have.
    // The count outlives the call: a swap queued before the disconnection is still delivered
    // after it, and must not write into a stack frame that is gone by then.
    const auto swapped = std::make_shared<int>(0);
    const QMetaObject::Connection counting = QObject::connect(&window, &QQuickWindow::frameSwapped,
                                                              &window, [swapped] { ++*swapped; });
    bool drawn = true;
    for (int frame = 1; drawn && frame <= 2; ++frame) {
        window.update();
        drawn = QTest::qWaitFor([&] { return *swapped >= frame; }, 60000);
    }
    QObject::disconnect(counting);
    return drawn;
}
