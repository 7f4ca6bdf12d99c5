#include "Qt1.h"
#include "QtDialogSettings.h"
#include "Qt2.h"
#include "SaverMode.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QSharedPointer>
#include <QVector>

#include <cstdio>

namespace {

// One saver window per screen, in screen order, each covering its screen. QDesktopWidget
// numbers the screens the way the rest of the desktop does.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
void showFullScreenWindows(QVector<QSharedPointer<Qt1>> &windows)
{
    QDesktopWidget desktop;
    const int n = desktop.screenCount();
    windows.resize(n);
    for (int i = 0; i < n; ++i) {
        windows[i] = QSharedPointer<Qt1>(new Qt1);
        const QRect screen = desktop.screenGeometry(i);
        windows[i]->move(screen.topLeft());
        // Without a window manager nobody carries out the full-screen request; a window
        // that already has its screen's size covers it either way.
        windows[i]->resize(screen.size());
        windows[i]->showFullScreen();
    }
}
QT_WARNING_POP

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QVector<QSharedPointer<Qt1>> fullScreenWindows;
    QtDialogSettings *settingsDialog = nullptr;
    Qt2 *preview = nullptr;

    switch (SaverMode::fromArguments(arguments)) {
    case SaverMode::FullScreen:
        showFullScreenWindows(fullScreenWindows);
        break;
    case SaverMode::Configuration:
        settingsDialog = new QtDialogSettings;
        settingsDialog->show();
        break;
    case SaverMode::Preview: {
        // Without a window to draw in there is nothing to show, and nothing would ever end
        // the event loop: say so and stop.
        if (arguments.size() < 3) {
            std::fprintf(stderr, "vantrel: %s needs the handle of the window to draw in\n",
                         qPrintable(arguments.at(1)));
            return 2;
        }
        // Not a decimal number within 32 bits gives 0, a handle that names no window.
        // Handles are 32-bit values; going through quint32 keeps negative numbers defined.
        const int number = arguments.at(2).toInt(nullptr, 10);
        const HWND handle = reinterpret_cast<HWND>(quintptr(quint32(number)));
        preview = new Qt2(handle);
        preview->show();
        break;
    }
    }

    const int result = app.exec();
    // The dialog goes before any other window, while the application is still whole.
    delete settingsDialog;
    settingsDialog = nullptr;
    delete preview;
    fullScreenWindows.clear();
    return result;
}
