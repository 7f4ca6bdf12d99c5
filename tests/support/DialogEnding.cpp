/*
 * Ends a dialog by a click on its OK button or by Escape, as the test row says.
 */
#include "DialogEnding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

void DialogEnding::addRows()
{
    QTest::addColumn<bool>("useOk");
    QTest::newRow("OK clicked") << true;
    QTest::newRow("Escape pressed") << false;
}

bool DialogEnding::end(QDialog &dialog, QAbstractButton *ok, bool useOk)
{
    if (useOk) {
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    }
    dialog.activateWindow();
    const bool active = QTest::qWaitForWindowActive(&dialog);
    // Without a focus widget the dialog itself takes the key, sent even if activation failed.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
    return active;
}
