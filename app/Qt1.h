#ifndef QT1_H
#define QT1_H

#include "QtVantrel.h"

// The full-screen saver window: hides the pointer and ends the program on the first key,
// the first click or sustained mouse movement.
class Qt1 : public QtVantrel
{
    Q_OBJECT

public:
    explicit Qt1(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int moveCount;
};

#endif // QT1_H
