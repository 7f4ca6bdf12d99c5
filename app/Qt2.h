#ifndef QT2_H
#define QT2_H

#include "Platform.h"
#include "QtVantrel.h"

// The preview drawn inside a window of another program, the one named on the command line.
// It covers the host's client area as it was at the start, ignores all input and closes
// once the host is no longer visible, which ends the program.
class Qt2 : public QtVantrel
{
    Q_OBJECT

public:
    // Milliseconds between two looks at whether the host is still visible.
    static constexpr int hostCheckInterval = 1000;

    explicit Qt2(const HWND &hostWindow, QWidget *parent = nullptr);

private slots:
    void slotTimer();

private:
    HWND hostWindow;
    // Whether the preview lives inside the host; without it the preview is never shown.
    bool inHost = false;
};

#endif // QT2_H
