/*
 * Checks how a command line is turned into a program mode, a window number and a set of options,
 * by calling the SaverMode functions directly with argument lists. The slots come in pairs: a
 * _data slot fills a table and Qt Test runs its partner once for each row. The first element of a
 * list stands for the program's path, so the switches begin at the second. Output parameters are
 * filled with wrong values before a call, so a function that forgets to write one fails its row.
 */
#include "SaverMode.h"

#include <QtTest>

class tst_SaverMode : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the table for a slot by its name plus _data. Renaming one of a pair without
    // the other leaves QFETCH with no data to read.
    void fromArguments_data();
    void fromArguments();
    void previewWindow_data();
    void previewWindow();
    void moduleWindow_data();
    void moduleWindow();
    void moduleOptions_data();
    void moduleOptions();
    void backgroundOptions_data();
    void backgroundOptions();
};

// The rows pin down that the argument right after the program's path settles the mode. Whatever
// follows it changes nothing, and a first argument that matches no rule gives Preview, while
// having none at all gives Configuration.
void tst_SaverMode::fromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The enumerator travels as an int, which a test column can hold without a metatype
    // declaration for the enum.
    QTest::addColumn<int>("mode");
    const QString exe = "/opt/Vantrel.scr";
    QTest::newRow("nothing") << QStringList{exe} << int(SaverMode::Configuration);
    QTest::newRow("/s") << QStringList{exe, "/s"} << int(SaverMode::FullScreen);
    QTest::newRow("/S") << QStringList{exe, "/S"} << int(SaverMode::FullScreen);
    QTest::newRow("/s extra") << QStringList{exe, "/s", "extra", "more"} << int(SaverMode::FullScreen);
    // FullScreen needs the whole argument to be /s in either case: a longer word, or a dash in
    // place of the slash, falls through to Preview.
    QTest::newRow("/sx is no /s") << QStringList{exe, "/sx"} << int(SaverMode::Preview);
    QTest::newRow("-s") << QStringList{exe, "-s"} << int(SaverMode::Preview);
    QTest::newRow("x") << QStringList{exe, "x"} << int(SaverMode::Preview);
    // An empty argument is still an argument, so this is Preview and not the Configuration of the
    // row with nothing.
    QTest::newRow("empty argument") << QStringList{exe, ""} << int(SaverMode::Preview);
    QTest::newRow("/c") << QStringList{exe, "/c"} << int(SaverMode::Configuration);
    // Windows may attach the owner window's handle to the switch after a colon, so /c can't be
    // matched as a whole word the way /s is.
    QTest::newRow("/c:1234") << QStringList{exe, "/c:1234"} << int(SaverMode::Configuration);
    QTest::newRow("/C:1234") << QStringList{exe, "/C:1234"} << int(SaverMode::Configuration);
    QTest::newRow("-C") << QStringList{exe, "-C"} << int(SaverMode::Configuration);
    // No slash or dash in front and another letter behind, yet still Configuration: it is the c in
    // second place that counts. The lone x above has no second character and ends as Preview.
    QTest::newRow("xcx") << QStringList{exe, "xcx"} << int(SaverMode::Configuration);
    QTest::newRow("/p 1234") << QStringList{exe, "/p", "1234"} << int(SaverMode::Preview);
    QTest::newRow("/p alone") << QStringList{exe, "/p"} << int(SaverMode::Preview);
    QTest::newRow("/P") << QStringList{exe, "/P", "99"} << int(SaverMode::Preview);
    // The module's switches are accepted with one dash or two, but only in lower case, as the
    // -ROOT row below shows.
    QTest::newRow("-root") << QStringList{exe, "-root"} << int(SaverMode::Module);
    QTest::newRow("--root") << QStringList{exe, "--root"} << int(SaverMode::Module);
    QTest::newRow("--root --window-id")
        << QStringList{exe, "--root", "--window-id", "0x400008"} << int(SaverMode::Module);
    QTest::newRow("-window-id") << QStringList{exe, "-window-id", "12"} << int(SaverMode::Module);
    // The missing id doesn't alter the mode. It is left for moduleWindow() to report.
    QTest::newRow("--window-id alone") << QStringList{exe, "--window-id"} << int(SaverMode::Module);
    QTest::newRow("-ROOT is no switch") << QStringList{exe, "-ROOT"} << int(SaverMode::Preview);
    // From here, a switch of one mode is followed by that of another, and the earlier one has to
    // hold.
    QTest::newRow("/s --root") << QStringList{exe, "/s", "--root"} << int(SaverMode::FullScreen);
    QTest::newRow("/c --root") << QStringList{exe, "/c", "--root"} << int(SaverMode::Configuration);
    QTest::newRow("/p 12 --window-id 5")
        << QStringList{exe, "/p", "12", "--window-id", "5"} << int(SaverMode::Preview);
    QTest::newRow("--help") << QStringList{exe, "--help"} << int(SaverMode::Help);
    QTest::newRow("-h") << QStringList{exe, "-h"} << int(SaverMode::Help);
    QTest::newRow("/?") << QStringList{exe, "/?"} << int(SaverMode::Help);
    QTest::newRow("--help /s") << QStringList{exe, "--help", "/s"} << int(SaverMode::Help);
    QTest::newRow("--version") << QStringList{exe, "--version"} << int(SaverMode::Version);
    QTest::newRow("-H is no switch") << QStringList{exe, "-H"} << int(SaverMode::Preview);
    // Unlike root and window-id, the long help and version switches need both dashes.
    QTest::newRow("-help is no switch") << QStringList{exe, "-help"} << int(SaverMode::Preview);
    QTest::newRow("-version is no switch") << QStringList{exe, "-version"} << int(SaverMode::Preview);
    QTest::newRow("--HELP is no switch") << QStringList{exe, "--HELP"} << int(SaverMode::Preview);
    QTest::newRow("/s --help") << QStringList{exe, "/s", "--help"} << int(SaverMode::FullScreen);
    QTest::newRow("--root --version")
        << QStringList{exe, "--root", "--version"} << int(SaverMode::Module);
    // An option of the module doesn't select the module: with --fps in front, the --root behind it
    // is not looked at.
    QTest::newRow("--fps first") << QStringList{exe, "--fps", "--root"} << int(SaverMode::Preview);
}

void tst_SaverMode::fromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QCOMPARE(int(SaverMode::fromArguments(arguments)), mode);
}

// The handle is read as a signed 32-bit decimal and returned as the same bits unsigned. Text that
// can't be read gives 0 without a problem; only an absent argument is reported as one.
void tst_SaverMode::previewWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<quint32>("window");
    QTest::addColumn<QString>("problem");
    const QString exe = "/opt/Vantrel.scr";
    QTest::newRow("/p 1234") << QStringList{exe, "/p", "1234"} << 1234u << "";
    QTest::newRow("/P 99, more after") << QStringList{exe, "/P", "99", "--window-id", "5"} << 99u << "";
    QTest::newRow("largest signed") << QStringList{exe, "/p", "2147483647"} << 2147483647u << "";
    // For example, -1 has all 32 bits set, so it comes back as 0xffffffff.
    QTest::newRow("negative keeps its bits") << QStringList{exe, "/p", "-1"} << 0xffffffffu << "";
    QTest::newRow("smallest signed") << QStringList{exe, "/p", "-2147483648"} << 0x80000000u << "";
    QTest::newRow("trailing text") << QStringList{exe, "/p", "12ab"} << 0u << "";
    // This is one past what -1 covers from the other side: 4294967295 has the same bits but
    // exceeds 2147483647, so it is unreadable here and gives 0.
    QTest::newRow("beyond signed 32 bits") << QStringList{exe, "/p", "4294967295"} << 0u << "";
    QTest::newRow("hex") << QStringList{exe, "/p", "0x1f"} << 0u << "";
    QTest::newRow("empty") << QStringList{exe, "/p", ""} << 0u << "";
    QTest::newRow("missing") << QStringList{exe, "/p"} << 0u
                             << "/p needs the handle of the window to draw in";
    // The message quotes the switch as it was typed, not a fixed /p.
    QTest::newRow("missing after /x")
        << QStringList{exe, "/x"} << 0u << "/x needs the handle of the window to draw in";
}

void tst_SaverMode::previewWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(quint32, window);
    QFETCH(QString, problem);
    // Rows that expect no problem compare with an empty string, so success too must overwrite this
    // text.
    QString said = "stale";
    QCOMPARE(SaverMode::previewWindow(arguments, &said), window);
    QCOMPARE(said, problem);
}

// The id comes from the last window-id switch, or from the variable when there is no such switch.
// A result of 0 has two meanings that only the problem tells apart: no window was named, or what
// was named is refused.
void tst_SaverMode::moduleWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<quint32>("window");
    QTest::addColumn<bool>("problem");
    const QString exe = "/usr/libexec/xscreensaver/vantrel";
    QTest::newRow("root, no variable") << QStringList{exe, "--root"} << "" << 0u << false;
    QTest::newRow("variable in hex") << QStringList{exe, "--root"} << "0x400008" << 0x400008u << false;
    QTest::newRow("variable in upper-case hex")
        << QStringList{exe, "-root"} << "0X4A0008" << 0x4a0008u << false;
    QTest::newRow("variable in decimal") << QStringList{exe, "--root"} << "4194312" << 4194312u << false;
    QTest::newRow("variable of garbage") << QStringList{exe, "--root"} << "window" << 0u << true;
    QTest::newRow("switch wins over variable")
        << QStringList{exe, "--root", "--window-id", "0x20"} << "0x400008" << 0x20u << false;
    // The variable isn't judged once a switch has named a window, so its garbage causes no
    // problem.
    QTest::newRow("switch wins over bad variable")
        << QStringList{exe, "--root", "-window-id", "77"} << "junk" << 77u << false;
    QTest::newRow("switch first") << QStringList{exe, "--window-id", "0x1f", "--root"} << "" << 0x1fu
                                  << false;
    QTest::newRow("last switch wins")
        << QStringList{exe, "--window-id", "5", "--window-id", "6"} << "" << 6u << false;
    // Ids are unsigned, so the whole 32-bit range is allowed; previewWindow() gives 0 for this
    // same text.
    QTest::newRow("largest id") << QStringList{exe, "--window-id", "4294967295"} << "" << 4294967295u
                                << false;
    QTest::newRow("largest hex id") << QStringList{exe, "--window-id", "0xffffffff"} << "" << 0xffffffffu
                                    << false;
    // A switch without its id is refused even though the variable holds a good one; there is no
    // falling back to it.
    QTest::newRow("missing id") << QStringList{exe, "--root", "--window-id"} << "0x400008" << 0u << true;
    QTest::newRow("empty id") << QStringList{exe, "--window-id", ""} << "" << 0u << true;
    // An explicit zero has to be refused, or it would look the same as no window being named.
    QTest::newRow("zero") << QStringList{exe, "--window-id", "0"} << "" << 0u << true;
    QTest::newRow("bare 0x") << QStringList{exe, "--window-id", "0x"} << "" << 0u << true;
    // A lenient reader such as strtoul() would take this sign, the plus and the leading blank of
    // the next rows, and would stop quietly at the trailing text. Here the text must be digits
    // throughout, after an optional 0x.
    QTest::newRow("negative") << QStringList{exe, "--window-id", "-5"} << "" << 0u << true;
    QTest::newRow("plus sign") << QStringList{exe, "--window-id", "+5"} << "" << 0u << true;
    QTest::newRow("blank") << QStringList{exe, "--window-id", " 5"} << "" << 0u << true;
    QTest::newRow("trailing text") << QStringList{exe, "--window-id", "12ab"} << "" << 0u << true;
    // This is 2 to the power of 32, whose low 32 bits are 0, so the overflow must be noticed
    // before the value is narrowed.
    QTest::newRow("beyond 32 bits") << QStringList{exe, "--window-id", "4294967296"} << "" << 0u << true;
    QTest::newRow("hex beyond 32 bits")
        << QStringList{exe, "--window-id", "0x100000000"} << "" << 0u << true;
    // QChar::isDigit() is true for these characters, so a check built on it would let them
    // through. Only ASCII digits count.
    QTest::newRow("Arabic-Indic digits")
        << QStringList{exe, "--window-id", QString::fromUtf8("\u0661\u0662")} << "" << 0u << true;
}

void tst_SaverMode::moduleWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(quint32, window);
    QFETCH(bool, problem);
    QString said = "stale";
    QCOMPARE(SaverMode::moduleWindow(arguments, environment, &said), window);
    // Only whether there is a message is compared, so its wording can change without touching this
    // table.
    QCOMPARE(!said.isEmpty(), problem);
}

// A delay of -1 marks a row whose arguments must be refused. The fps value of such a row is a
// filler that is not compared.
void tst_SaverMode::moduleOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("delay"); // -1: refused
    QTest::addColumn<bool>("fps");
    const QString exe = "/usr/libexec/xscreensaver/vantrel";
    // 25000 is the delay expected whenever none is given.
    QTest::newRow("nothing") << QStringList{exe, "--root"} << 25000 << false;
    QTest::newRow("--delay") << QStringList{exe, "--root", "--delay", "100000"} << 100000 << false;
    QTest::newRow("-delay") << QStringList{exe, "-root", "-delay", "50000"} << 50000 << false;
    QTest::newRow("delay 0") << QStringList{exe, "--root", "--delay", "0"} << 0 << false;
    QTest::newRow("largest delay") << QStringList{exe, "--root", "--delay", "2147483647"} << 2147483647
                                   << false;
    // Both spellings set the same option, so the later one replaces the earlier whatever its
    // dashes.
    QTest::newRow("last delay wins")
        << QStringList{exe, "--root", "--delay", "1", "-delay", "2"} << 2 << false;
    QTest::newRow("--fps") << QStringList{exe, "--root", "--fps"} << 25000 << true;
    QTest::newRow("-fps") << QStringList{exe, "-root", "-fps"} << 25000 << true;
    QTest::newRow("--no-fps after --fps")
        << QStringList{exe, "--root", "--fps", "--no-fps"} << 25000 << false;
    QTest::newRow("-no-fps") << QStringList{exe, "--root", "-no-fps"} << 25000 << false;
    QTest::newRow("as the settings program writes it")
        << QStringList{exe, "--root", "--delay", "100000", "--fps", "--window-id", "0x400008"} << 100000
        << true;
    // The visual option takes a value and the other ignored ones don't. Were its value not
    // skipped, "default" would count as a stray word and be refused; the --fps at the end shows
    // that the parser is still in step.
    QTest::newRow("ignored ones") << QStringList{exe,       "--root", "--visual",  "default",
                                                 "-visual", "0x21",   "--install", "-install",
                                                 "--mono",  "-mono",  "--fps"}
                                  << 25000 << true;
    QTest::newRow("window id first")
        << QStringList{exe, "-window-id", "12", "-delay", "7"} << 7 << false;
    // The missing id is accepted here because moduleWindow() is the one that refuses it.
    QTest::newRow("window id missing is not ours")
        << QStringList{exe, "--root", "--window-id"} << 25000 << false;
    QTest::newRow("unknown option") << QStringList{exe, "--root", "--speed", "2"} << -1 << false;
    // One unknown option spoils the whole line, even when those before it were good.
    QTest::newRow("unknown after a good one")
        << QStringList{exe, "--root", "--fps", "--wireframe"} << -1 << false;
    QTest::newRow("triple dash") << QStringList{exe, "--root", "---fps"} << -1 << false;
    QTest::newRow("a stray word") << QStringList{exe, "--root", "sea"} << -1 << false;
    QTest::newRow("a Windows switch") << QStringList{exe, "--root", "/s"} << -1 << false;
    QTest::newRow("delay missing") << QStringList{exe, "--root", "--delay"} << -1 << false;
    QTest::newRow("visual missing") << QStringList{exe, "--root", "--visual"} << -1 << false;
    QTest::newRow("delay negative") << QStringList{exe, "--root", "--delay", "-5"} << -1 << false;
    QTest::newRow("delay with a sign") << QStringList{exe, "--root", "--delay", "+5"} << -1 << false;
    // Hex is accepted for window ids but not for a delay.
    QTest::newRow("delay in hex") << QStringList{exe, "--root", "--delay", "0x10"} << -1 << false;
    QTest::newRow("delay with a fraction")
        << QStringList{exe, "--root", "--delay", "2.5"} << -1 << false;
    QTest::newRow("delay empty") << QStringList{exe, "--root", "--delay", ""} << -1 << false;
    // One more than the largest int, which the row for the largest delay accepts.
    QTest::newRow("delay beyond an int")
        << QStringList{exe, "--root", "--delay", "2147483648"} << -1 << false;
    QTest::newRow("delay of Arabic-Indic digits")
        << QStringList{exe, "--root", "--delay", QString::fromUtf8("\u0661\u0662")} << -1 << false;
}

// Parses `arguments` into `options` (whose fields hold other values than expected): accepted
// with no problem named exactly when `delay` is not -1, and then with that delay. True when
// the rest of the options are to be checked.
template<typename Options>
static bool parsedAsExpected(bool (*parse)(const QStringList &, Options *, QString *),
                             const QStringList &arguments, Options *options, int delay)
{
    QString problem = "stale";
    const bool accepted = parse(arguments, options, &problem);
    // QCOMPARE leaves the enclosing function with a plain return when it fails, which a function
    // returning bool can't hold. The lambda returns nothing, so the macros work inside it.
    [&] {
        // The comparison is with 0, not for a positive number, because a delay of 0 is a valid
        // one.
        QCOMPARE(accepted, delay >= 0);
        QCOMPARE(problem.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(options->delay, delay);
    }();
    // A failed comparison above only left the lambda, so the failure has to be asked for here, or
    // the caller would go on checking.
    return accepted && !QTest::currentTestFailed();
}

void tst_SaverMode::moduleOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, delay);
    QFETCH(bool, fps);
    SaverMode::ModuleOptions options;
    // No row expects a delay of 1, and fps starts as the opposite of what is expected, so a field
    // that the parser leaves alone shows up even where the default is wanted.
    options.delay = 1;
    options.fps = !fps;
    if (parsedAsExpected(SaverMode::moduleOptions, arguments, &options, delay))
        QCOMPARE(options.fps, fps);
}

// The columns are those of moduleOptions_data() with pauseOnBattery added, and -1 again marks a
// refusal. The module's defaults and its rule that the last fps switch counts hold here as well.
void tst_SaverMode::backgroundOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("delay"); // -1: refused
    QTest::addColumn<bool>("fps");
    QTest::addColumn<bool>("pauseOnBattery");
    const QString exe = "vantrel";
    QTest::newRow("nothing") << QStringList{exe, "--background"} << 25000 << false << false;
    QTest::newRow("all of them") << QStringList{exe,     "--background", "--delay",
                                                "50000", "-fps",         "--pause-on-battery"}
                                 << 50000 << true << true;
    QTest::newRow("--no-fps after --fps")
        << QStringList{exe, "--background", "--fps", "--no-fps"} << 25000 << false << false;
    QTest::newRow("delay missing") << QStringList{exe, "--background", "--delay"} << -1 << false
                                   << false;
    QTest::newRow("delay negative") << QStringList{exe, "--background", "--delay", "-5"} << -1 << false
                                    << false;
    // The module's own options mean nothing here.
    QTest::newRow("--root") << QStringList{exe, "--background", "--root"} << -1 << false << false;
    QTest::newRow("--window-id") << QStringList{exe, "--background", "--window-id", "12"} << -1 << false
                                 << false;
    QTest::newRow("--visual") << QStringList{exe, "--background", "--visual", "default"} << -1 << false
                              << false;
    // The pause option needs two dashes, although -fps in the row with all of them passes with
    // one.
    QTest::newRow("one dash pause") << QStringList{exe, "--background", "-pause-on-battery"} << -1
                                    << false << false;
    QTest::newRow("a stray word") << QStringList{exe, "--background", "sea"} << -1 << false << false;
}

void tst_SaverMode::backgroundOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, delay);
    QFETCH(bool, fps);
    QFETCH(bool, pauseOnBattery);
    // Each row begins with --background, so the mode must be Background even for rows whose
    // options are then refused: choosing the mode and judging the options are separate steps.
    QCOMPARE(SaverMode::fromArguments(arguments), SaverMode::Background);
    SaverMode::BackgroundOptions options;
    options.delay = 1;
    options.fps = !fps;
    options.pauseOnBattery = !pauseOnBattery;
    // The template takes its options type from the parser passed in, which is how one helper
    // serves both option structures.
    if (parsedAsExpected(SaverMode::backgroundOptions, arguments, &options, delay)) {
        QCOMPARE(options.fps, fps);
        QCOMPARE(options.pauseOnBattery, pauseOnBattery);
    }
}

// No application object is created, so the functions tested here must work without one. The
// include after it brings in moc's output, needed because the Q_OBJECT class is defined in a
// source file.
QTEST_APPLESS_MAIN(tst_SaverMode)
#include "tst_savermode.moc"
