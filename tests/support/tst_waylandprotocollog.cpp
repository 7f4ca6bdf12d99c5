// The reading of a Wayland client's protocol log against lines as libwayland writes them:
// the time before each line has seven digits or fewer, padded with spaces then, depending
// on the time of day.
#include "WaylandProtocolLog.h"

#include <QtTest>

// Each test builds a small log by hand and compares what the parser returns with exact values. No
// Wayland connection is made.
class tst_WaylandProtocolLog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs this with events() by the _data ending, and runs that test once for each row.
    void events_data();
    void events();
    void requests();
    void otherLines();
    void fromNewest();
};

namespace {

// Has no time in front, so each row can add its own prefix, and ends in a newline, so that another
// line can follow.
const QByteArray enterLine = "wl_keyboard@29.enter(14, wl_surface@19, array[0])\n";

} // namespace

void tst_WaylandProtocolLog::events_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<int>("count");
    // The longest time there is: 4294967295, the largest 32-bit number, counted in microseconds
    // and written as milliseconds. The shorter times below are padded to the same eleven
    // characters.
    QTest::newRow("seven digits") << "[4294967.295] " + enterLine << QString("wl_keyboard") << 1;
    QTest::newRow("six digits, a space before")
        << "[ 201219.499] " + enterLine << QString("wl_keyboard") << 1;
    QTest::newRow("five digits, two spaces before")
        << "[  94809.901] " + enterLine << QString("wl_keyboard") << 1;
    // The name asked for is also the start of wl_keyboard@290. A search by prefix would count 2
    // here, so the id has to match to its end.
    QTest::newRow("one object of the interface")
        << "[ 201219.499] " + enterLine
               + "[ 201219.512] wl_keyboard@290.enter(15, wl_surface@3, array[0])\n"
        << QString("wl_keyboard@29") << 1;
    QTest::newRow("libwayland 1.23: the queue's name, objects with #") << QByteArray(
        "[ 201219.499] {Default Queue} wl_keyboard#29.enter(14, wl_surface#19, array[0])\n")
                                                                       << QString("wl_keyboard") << 1;
    QTest::newRow("libwayland 1.23: one object of the interface")
        << QByteArray("[ 201219.499] {Default Queue} wl_keyboard#29.enter(14, wl_surface#19, array[0])\n"
                      "[ 201219.512] wl_keyboard#290.enter(15, wl_surface#3, array[0])\n")
        << QString("wl_keyboard#29") << 1;
    // The arrow marks a request even when the queue's name stands before it.
    QTest::newRow("libwayland 1.23: a request of that name")
        << QByteArray("[ 201219.499] {Default Queue}  -> wl_keyboard#29.enter(14, wl_surface#19)\n")
        << QString("wl_keyboard") << 0;
    QTest::newRow("another interface") << "[ 201219.499] " + enterLine << QString("wl_pointer") << 0;
    QTest::newRow("a request of that name")
        << QByteArray("[ 201219.499]  -> wl_keyboard@29.enter(14, wl_surface@19, array[0])\n")
        << QString("wl_keyboard") << 0;
    // This holds the whole text of an event but no time in brackets, so it must not count as one.
    QTest::newRow("the program's own line") << "vantrel: " + enterLine << QString("wl_keyboard") << 0;
}

void tst_WaylandProtocolLog::events()
{
    // The names and types have to be those of the columns in events_data(), or the test fails when
    // it fetches them.
    QFETCH(QByteArray, log);
    QFETCH(QString, interface);
    QFETCH(int, count);
    QCOMPARE(WaylandProtocolLog::events(log, interface, "enter"), count);
}

void tst_WaylandProtocolLog::requests()
{
    // The times fall from 4201150.440 to 3.001, as they do once the 32-bit count starts again.
    // Requests are expected in the order of their lines, not of their times.
    const QByteArray log = "[ 201150.436]  -> wl_seat@12.get_keyboard(new id wl_keyboard@43)\n"
                           "[4201150.440]  -> wl_seat@12.get_pointer(new id wl_pointer@44)\n"
                           "[      3.001]  -> wl_seat@12.get_keyboard(new id wl_keyboard@45)\n"
                           "[      3.002] {Default Queue}  -> wl_seat#12.get_keyboard(new id "
                           "wl_keyboard#46)\n";
    // What comes back is the text between the parentheses, in either form of object name. The
    // get_pointer line has the same object but another request, so three of the four lines remain.
    QCOMPARE(WaylandProtocolLog::requests(log, "wl_seat", "get_keyboard"),
             QStringList({"new id wl_keyboard@43", "new id wl_keyboard@45", "new id wl_keyboard#46"}));
}

void tst_WaylandProtocolLog::otherLines()
{
    const QByteArray log = "[ 194810.639] wl_seat@12.capabilities(0)\n"
                           "vantrel: the Wayland compositor went away\n"
                           "[1194810.640]  -> wl_surface@19.commit()\n"
                           "[     12.003] wl_display@1.delete_id(40)\n"
                           "[     12.004] {Default Queue} wl_display#1.delete_id(41)\n"
                           "qt.qpa.wayland: a line still being writ";
    // Events and requests are left out in both forms, and so is the last line: it has no newline
    // yet, so its text may be incomplete.
    QCOMPARE(WaylandProtocolLog::otherLines(log),
             QStringList{"vantrel: the Wayland compositor went away"});
}

void tst_WaylandProtocolLog::fromNewest()
{
    // Starts with some text, so that the check below shows it is cleared when no keyboard was ever
    // made.
    QString object = "unchanged";
    QCOMPARE(WaylandProtocolLog::fromNewest("[ 194810.639] wl_seat@12.capabilities(0)\n", "wl_keyboard",
                                            &object),
             QByteArray());
    QCOMPARE(object, QString());

    // The keyboard goes with its device and the next one gets its name: the "enter" before
    // belongs to the first.
    const QByteArray made = "[ 201150.436]  -> wl_seat@12.get_keyboard(new id wl_keyboard@43)\n";
    const QByteArray entered = "[ 201219.499] wl_keyboard@43.enter(18, wl_surface@3, array[0])\n";
    // The same creation line stands at both ends, with the first keyboard's "enter" and its
    // release in between.
    const QByteArray log = made + entered
                           + "[ 301150.436]  -> wl_keyboard@43.release()\n"
                             "[ 301150.500] wl_display@1.delete_id(43)\n"
                           + made;
    QByteArray part = WaylandProtocolLog::fromNewest(log, "wl_keyboard", &object);
    QCOMPARE(object, QString("wl_keyboard@43"));
    // The part begins with the newest creation and runs to the end of the log. Had the first
    // creation been taken, the whole log would have come back.
    QCOMPARE(part, made);
    QCOMPARE(WaylandProtocolLog::events(part, object, "enter"), 0);
    // An "enter" after the second creation belongs to the new keyboard and counts, although its
    // text is the same as that of the old one.
    part = WaylandProtocolLog::fromNewest(log + entered, "wl_keyboard", &object);
    QCOMPARE(WaylandProtocolLog::events(part, object, "enter"), 1);

    // libwayland 1.23's form: the newest keyboard is found whichever form the older had.
    const QByteArray madeSince = "[ 401150.436] {Default Queue}  -> wl_seat#12.get_keyboard(new id "
                                 "wl_keyboard#47)\n";
    part = WaylandProtocolLog::fromNewest(log + entered + madeSince, "wl_keyboard", &object);
    QCOMPARE(object, QString("wl_keyboard#47"));
    QCOMPARE(part, madeSince);
    // The name given back in `object` has to work as the interface argument of events() in the
    // newer form too, so an "enter" for number 47 is added and must be found.
    QCOMPARE(WaylandProtocolLog::events(part
                                            + "[ 401150.500] {Default Queue} wl_keyboard#47.enter(19, "
                                              "wl_surface#3, array[0])\n",
                                        object, "enter"),
             1);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_WaylandProtocolLog)
#include "tst_waylandprotocollog.moc"
