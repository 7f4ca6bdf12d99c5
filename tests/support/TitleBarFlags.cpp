/*
 * Fills the current QTest data table with one row per window flag, pairing the flag's bit with
 * whether it is expected to be set, so it has to be called from a test's data function.
 */
#include "TitleBarFlags.h"

#include <QTest>

void TitleBarFlags::addRows()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("present");
    QTest::newRow("customised") << int(Qt::CustomizeWindowHint) << true;
    QTest::newRow("title") << int(Qt::WindowTitleHint) << true;
    QTest::newRow("close") << int(Qt::WindowCloseButtonHint) << false;
    QTest::newRow("minimise") << int(Qt::WindowMinimizeButtonHint) << false;
    QTest::newRow("maximise") << int(Qt::WindowMaximizeButtonHint) << false;
    QTest::newRow("help") << int(Qt::WindowContextHelpButtonHint) << false;
    QTest::newRow("system menu") << int(Qt::WindowSystemMenuHint) << false;
}
