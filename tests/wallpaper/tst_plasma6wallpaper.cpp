#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardItemModel>
#include <QtTest>

// What Plasma 6's real shell and lock screen (tst_plasmadesktop, tst_lockscreen) cannot be
// made to show here: the windows of the task manager that must not pause the sea (minimised,
// on another screen, launchers, ordinary windows, the desktop shown), and the package's
// metadata as the build wrote it. The types the package names from Plasma meet stand-ins of
// the test's own, with the names, kinds (object or singleton) and properties Plasma 6 gives
// them; what they do is the test's to decide.

// KF6's KWindowSystem: a singleton, no longer an object to make.
class WindowSystem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showingDesktop MEMBER showingDesktop NOTIFY showingDesktopChanged)

public:
    bool showingDesktop = false;

signals:
    void showingDesktopChanged();
};

class VirtualDesktopInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant currentDesktop READ currentDesktop CONSTANT)

public:
    QVariant currentDesktop() const { return QStringLiteral("desktop-2"); }
};

class ActivityInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentActivity READ currentActivity CONSTANT)

public:
    QString currentActivity() const { return QStringLiteral("activity-3"); }
};

// The task manager's windows, one row each, with the roles the wallpaper reads.
class TasksModel : public QStandardItemModel
{
    Q_OBJECT
    Q_PROPERTY(GroupMode groupMode MEMBER groupMode)
    Q_PROPERTY(QString activity MEMBER activity)
    Q_PROPERTY(QVariant virtualDesktop MEMBER virtualDesktop)
    Q_PROPERTY(bool filterByActivity MEMBER filterByActivity)
    Q_PROPERTY(bool filterByVirtualDesktop MEMBER filterByVirtualDesktop)

public:
    enum GroupMode { GroupDisabled, GroupApplications };
    Q_ENUM(GroupMode)
    enum Role { Geometry = Qt::UserRole + 1, IsWindow, IsMinimized, IsMaximized, IsFullScreen };

    TasksModel()
    {
        setItemRoleNames({{Geometry, "Geometry"},
                          {IsWindow, "IsWindow"},
                          {IsMinimized, "IsMinimized"},
                          {IsMaximized, "IsMaximized"},
                          {IsFullScreen, "IsFullScreen"}});
    }

    GroupMode groupMode = GroupApplications;
    QString activity;
    QVariant virtualDesktop;
    bool filterByActivity = false;
    bool filterByVirtualDesktop = false;
};

namespace {

const QString packageDir = QStringLiteral(VANTREL_WALLPAPER_PACKAGE_DIR);

// The desktop's screen in the window tests: 1280x720 at the origin.
const QRect screen(0, 0, 1280, 720);

// A window's row in the task manager.
struct Window
{
    QRect geometry;
    bool isWindow = true;
    bool minimized = false;
    bool maximized = false;
    bool fullScreen = false;
};

QStandardItem *rowOf(const Window &w)
{
    auto *row = new QStandardItem;
    row->setData(w.geometry, TasksModel::Geometry);
    row->setData(w.isWindow, TasksModel::IsWindow);
    row->setData(w.minimized, TasksModel::IsMinimized);
    row->setData(w.maximized, TasksModel::IsMaximized);
    row->setData(w.fullScreen, TasksModel::IsFullScreen);
    return row;
}

} // namespace

Q_DECLARE_METATYPE(Window)

class tst_Plasma6Wallpaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void metadata();
    void pausesUnderCoveringWindows_data();
    void pausesUnderCoveringWindows();

private:
    WindowSystem windowSystem;
};

void tst_Plasma6Wallpaper::initTestCase()
{
    qmlRegisterSingletonInstance("org.kde.kwindowsystem", 1, 0, "KWindowSystem", &windowSystem);
    qmlRegisterType<TasksModel>("org.kde.taskmanager", 0, 1, "TasksModel");
    qmlRegisterType<VirtualDesktopInfo>("org.kde.taskmanager", 0, 1, "VirtualDesktopInfo");
    qmlRegisterType<ActivityInfo>("org.kde.taskmanager", 0, 1, "ActivityInfo");
}

void tst_Plasma6Wallpaper::metadata()
{
    QFile file(packageDir + QStringLiteral("/metadata.json"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(json.value("KPackageStructure").toString(), QStringLiteral("Plasma/Wallpaper"));
    QCOMPARE(json.value("X-Plasma-API-Minimum-Version").toString(), QStringLiteral("6.0"));
    const QJsonObject plugin = json.value("KPlugin").toObject();
    QCOMPARE(plugin.value("Id").toString(), QStringLiteral("vantrel"));
    QCOMPARE(plugin.value("Version").toString(), QStringLiteral(VANTREL_VERSION));
}

void tst_Plasma6Wallpaper::pausesUnderCoveringWindows_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<bool>("showingDesktop");
    // Whether the window counts as one that covers the screen, and whether the sea pauses.
    QTest::addColumn<bool>("counts");
    QTest::addColumn<bool>("covered");
    const QRect over(0, 0, 1280, 690);
    const QRect besides(1280, 0, 1280, 720);
    // (A maximised and a full-screen window pause the sea in the real shell's test.)
    QTest::newRow("maximised, minimised")
        << Window{over, true, true, true, false} << false << false << false;
    QTest::newRow("maximised, on the other screen")
        << Window{besides, true, false, true, false} << false << false << false;
    QTest::newRow("ordinary window") << Window{QRect(100, 100, 400, 300)} << false << false << false;
    QTest::newRow("a launcher, not a window")
        << Window{over, false, false, true, false} << false << false << false;
    QTest::newRow("maximised, desktop shown")
        << Window{over, true, false, true, false} << true << true << false;
}

void tst_Plasma6Wallpaper::pausesUnderCoveringWindows()
{
    // Where Plasma 6 itself is installed (the Debian 13 root), its own task manager module wins
    // over the stand-ins registered here; the real lock screen test runs there instead.
    if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::QmlImportsPath)
                          + QStringLiteral("/org/kde/taskmanager/qmldir")))
        QSKIP("Plasma 6's own org.kde.taskmanager is installed and shadows the stand-ins");
    QFETCH(Window, window);
    QFETCH(bool, showingDesktop);
    QFETCH(bool, counts);
    QFETCH(bool, covered);
    windowSystem.showingDesktop = showingDesktop;
    emit windowSystem.showingDesktopChanged();

    QQmlEngine engine;
    QQmlComponent component(
        &engine, QUrl::fromLocalFile(packageDir + QStringLiteral("/contents/ui/CoveringWindows.qml")));
    QScopedPointer<QObject> watcher(component.create());
    QVERIFY2(watcher, qPrintable(component.errorString()));
    watcher->setProperty("screenRect", QRectF(screen));
    auto *tasks = watcher->findChild<TasksModel *>();
    QVERIFY(tasks);
    // Only this desktop's and this activity's windows, one row each.
    QCOMPARE(tasks->groupMode, TasksModel::GroupDisabled);
    QCOMPARE(tasks->activity, QStringLiteral("activity-3"));
    QCOMPARE(tasks->virtualDesktop, QVariant(QStringLiteral("desktop-2")));
    QVERIFY(tasks->filterByActivity);
    QVERIFY(tasks->filterByVirtualDesktop);

    // The count comes later than the rows: a full-screen window that comes and goes after the
    // one under test tells when it has been made.
    const int own = counts ? 1 : 0;
    tasks->appendRow(rowOf(window));
    tasks->appendRow(rowOf(Window{screen, true, false, false, true}));
    QTRY_COMPARE(watcher->property("coveringWindows").toInt(), own + 1);
    QCOMPARE(watcher->property("covered").toBool(), !showingDesktop);
    tasks->removeRow(1);
    QTRY_COMPARE(watcher->property("coveringWindows").toInt(), own);
    QCOMPARE(watcher->property("covered").toBool(), covered);
    // The window goes: the sea goes on.
    tasks->removeRow(0);
    QTRY_COMPARE(watcher->property("coveringWindows").toInt(), 0);
    QCOMPARE(watcher->property("covered").toBool(), false);
}

QTEST_MAIN(tst_Plasma6Wallpaper)
#include "tst_plasma6wallpaper.moc"
