// Random use of the whole application, in-process, against the local service with its faults
// switched on at random: clicks, keys and shortcuts, the wheel, drags, window resizes, menu items,
// routes opened and closed and accounts switched, from a seed printed at the start. The run ends
// with no crash and no sanitizer report, every event answered by the event loop within a bound, a
// store file that passes SQLite's integrity check, and in the store every status the service
// confirmed posting (but those the account's mute filters match) and the likes it confirmed.
//
// NUVRA_MONKEY_SEED and NUVRA_MONKEY_EVENTS run one seed of that many events in place of the
// suite's runs (scripts/monkey runs many seeds so); NUVRA_MONKEY_BOUND_MS sets the bound;
// NUVRA_MONKEY_ACCESSIBILITY=1 runs with Qt's accessibility on, as a screen reader turns it on, and
// fails on a malformed accessibility event.
#include "ShellFixture.h"
#include "support/ActiveAccessibility.h"

#include "api/ApiSettings.h"
#include "kit/NavigationStack.h"
#include "layout/BrowserChoice.h"
#include "layout/NavigationHost.h"
#include "model/Account.h"
#include "model/Status.h"
#include "model/StatusUpdateDraft.h"
#include "model/StoreAccess.h"
#include "model/Timelines.h"
#include "model/User.h"
#include "settings/FilterMatcher.h"
#include "settings/MuteFilters.h"
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "shell/LoginViewController.h"
#include "status/StatusTableViewCell.h"
#include "shell/MainSceneDelegate.h"
#include "store/Configuration.h"
#include "timelines/PersistedTimelineUpdater.h"
#include "timelines/TimelineUpdaters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHash>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

using namespace nuvra;
using namespace nuvra::shell;

namespace {

const QString kDemoId = QStringLiteral("1000000001");
const QString kAdaId = QStringLiteral("1000000002");

// What a run is: its seed and how many events it sends.
struct MonkeyRun {
    quint64 seed;
    int events;
};

// The suite's short run, then the seeds that once found a fault, each kept once it was mended.
// The short run's own seed found the first: a theme change reached the status detail's replies
// indicator after the navigation bar had freed it.
const MonkeyRun kShortRun{20261219, 300};
const QList<MonkeyRun> kKeptRuns = {
    {5001, 400},      // a profile's bar buttons, made while another screen was on top, leaked at exit
    {560898710, 400}, // the drafts list's Edit reloaded the table inside its own layout: a row read past the end
    {560898737, 400}, // a picked mention suggestion was read after the text it set had replaced the list
    {700000041, 400}, // a window taken apart moved the focus: the column strip's handler read its gone columns
};

// The mute filters an account held at some time of a run. A refresh drops the statuses they match
// (a muted client may be this application itself, which mutes the account's own posts), and one
// refresh passes each status once: a status that a filter matched then stays out of the store
// after the filter is let go.
struct HeldMuteFilters {
    QSet<QString> keywords;
    QSet<QString> users;
    QSet<QString> clients;

    settings::FilterMatcher matcher() const {
        return settings::FilterMatcher(QStringList(keywords.cbegin(), keywords.cend()),
                                       QStringList(users.cbegin(), users.cend()),
                                       QStringList(clients.cbegin(), clients.cend()));
    }
    // Adds the filters the account's store holds now.
    void addStored(store::Realm& realm, const QString& account) {
        for (const store::Object& filter : settings::KeywordFilter::ofAccount(realm, account).objects())
            keywords.insert(settings::KeywordFilter(filter).keyword());
        for (const store::Object& filter : settings::UserFilter::ofAccount(realm, account).objects())
            users.insert(settings::UserFilter(filter).userId());
        for (const store::Object& filter : settings::ClientFilter::ofAccount(realm, account).objects())
            clients.insert(settings::ClientFilter(filter).client());
    }
    QString describe() const {
        QStringList all;
        for (const QString& keyword : keywords)
            all << QStringLiteral("keyword \"%1\"").arg(keyword);
        for (const QString& user : users)
            all << QStringLiteral("user %1").arg(user);
        for (const QString& client : clients)
            all << QStringLiteral("client \"%1\"").arg(client);
        all.sort();
        return all.isEmpty() ? QStringLiteral("none") : all.join(QStringLiteral(", "));
    }
};

int environmentInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Links the application hands to the desktop land here: no browser or mail program starts.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    int caught = 0;
public slots:
    void open(const QUrl&) { ++caught; }
};

// Aborts the process with the event's description when one event keeps the main thread longer
// than the bound allows: a hang shows as the event that hung, not as the suite's timeout.
class HangWatch {
public:
    explicit HangWatch(int boundMs) : boundMs_(boundMs), main_(pthread_self()), thread_([this] { watch(); }) {}
    ~HangWatch() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void begin(const std::string& what) {
        std::lock_guard lock(mutex_);
        what_ = what;
        started_ = std::chrono::steady_clock::now();
        busy_ = true;
    }
    void end() {
        std::lock_guard lock(mutex_);
        busy_ = false;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            wake_.wait_for(lock, std::chrono::milliseconds(250));
            // The hard limit is well above the bound the test checks itself, for an event loop
            // that never comes back at all.
            if (busy_ && std::chrono::steady_clock::now() - started_ > std::chrono::milliseconds(boundMs_ * 6)) {
                std::fprintf(stderr, "monkey: the event loop did not come back after: %s\n", what_.c_str());
                std::fflush(stderr);
                // A fault signal on the main thread shows where it is (the sanitizer prints its
                // stack); the abort is for a build without one.
                pthread_kill(main_, SIGSEGV);
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::abort();
            }
        }
    }

    const int boundMs_;
    const pthread_t main_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string what_;
    std::chrono::steady_clock::time_point started_;
    bool busy_ = false;
    bool done_ = false;
    std::thread thread_;
};

class ShellMonkeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIntValue("NUVRA_MONKEY_ACCESSIBILITY") == 1)
            testsupport::activateAccessibility();
        home = shelltest::makeTemporaryHome();
        service = new ServiceProcess();
        if (service->isRunning()) {
            pointClientAtService(*service);
            // A slow answer past this counts as a timeout; a short one keeps the run short.
            api::ApiSettings settings = api::ApiSettings::current();
            settings.requestTimeout = 10.0;
            api::ApiSettings::setCurrent(settings);
        }
        // Nothing leaves for the desktop: links, mail and the outside browsers come here.
        links = new LinkCatcher();
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), links, "open");
        layout::setLinkLauncher({[](const QUrl&) { return ++links->caught, true; },
                                 [](const layout::DesktopEntry&, const QUrl&) { return ++links->caught, true; }});
        ShellApplication::Options options;
        options.launch.pluginPath = shelltest::pluginPath();
        options.instanceServerName = QDir(home->path()).filePath(QStringLiteral("runtime/nuvra-instance"));
        shell = new ShellApplication(options);
        launched = shell->launch();
        // The last window closed ends a run's window, not the test: the monkey opens another.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    static void TearDownTestSuite() {
        delete shell;
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        layout::setLinkLauncher({});
        delete links;
        delete service;
        delete home;
    }
    void SetUp() override {
        ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
        ASSERT_TRUE(launched);
    }

    static store::RealmRef realm() { return model::openStore(); }

    static QList<MainSceneDelegate*> mainScenes() { return shell->sessions().mainScenes(); }

    // Both accounts signed in, the demo account shown in the first window.
    static ::testing::AssertionResult signInBothAccounts() {
        MainSceneDelegate* scene = mainScenes().value(0);
        if (!scene)
            return ::testing::AssertionFailure() << "no main window";
        if (!service->setAuthorization(QStringLiteral("nuvra_demo")))
            return ::testing::AssertionFailure() << "the service does not take the authorization";
        if (!shelltest::signInThroughWelcomeScreen(scene) || scene->accountId() != kDemoId)
            return ::testing::AssertionFailure() << "the demo account did not sign in";
        if (model::Account::find(*realm(), kAdaId).isNull()) {
            service->setAuthorization(QStringLiteral("ada_lovelace"));
            scene->addAccount();
            if (!waitFor([&] { return scene->accountId() == kAdaId; }))
                return ::testing::AssertionFailure() << "the second account did not sign in";
            service->setAuthorization(QStringLiteral("nuvra_demo"));
        }
        scene->switchToAccount(kDemoId);
        return ::testing::AssertionSuccess();
    }

    static inline QTemporaryDir* home = nullptr;
    static inline ServiceProcess* service = nullptr;
    static inline ShellApplication* shell = nullptr;
    static inline LinkCatcher* links = nullptr;
    static inline bool launched = false;
};

// One run: the events, the faults, and what the run saw.
class Monkey {
public:
    Monkey(ServiceProcess& service, MonkeyRun run, int boundMs)
        : service_(service), run_(run), random_(run.seed), boundMs_(boundMs), watch_(boundMs) {
        clock_.start();
    }

    struct Tally {
        int events = 0;
        int faults = 0;
        int stops = 0;
        int closedDialogs = 0;
        QHash<QString, int> kinds;
    };

    // Sends the run's events; false (with the message) at the first event the loop answered late.
    bool play(QString* failure) {
        // Dialogs and menus that run their own loop (a message box, a save dialog, a context menu)
        // would hold the monkey inside its event: they are given a moment, then dismissed.
        QTimer dismisser;
        dismisser.setInterval(150);
        QObject::connect(&dismisser, &QTimer::timeout, [this] { dismissLingering(1500); });
        dismisser.start();
        for (int i = 0; i < run_.events; ++i) {
            const QString what = QStringLiteral("event %1 of seed %2: ").arg(i).arg(run_.seed);
            QString description;
            label_ = what;
            watch_.begin((what + QStringLiteral("(choosing)")).toStdString());
            sendOne(&description);
            watch_.begin((what + description).toStdString());
            ++tally_.events;
            // The event is answered when a turn of the event loop queued after it runs.
            QElapsedTimer answered;
            answered.start();
            const auto pinged = std::make_shared<bool>(false);
            QTimer::singleShot(0, [pinged] { *pinged = true; });
            const bool inTime = waitFor([&] { return *pinged; }, boundMs_);
            if (!inTime || answered.elapsed() > boundMs_) {
                watch_.end();
                *failure = what + description + QStringLiteral(" was answered after %1 ms").arg(answered.elapsed());
                return false;
            }
            // A short while for what the event set going (replies, animations) to go on under the
            // next event, as a user's pace would let it.
            settle(int(pick(0, 40)));
            noteMuteFilters();
            watch_.end();
            if (const QString dangling = danglingFocus(); !dangling.isEmpty()) {
                *failure = what + description + QStringLiteral(" left ") + dangling;
                return false;
            }
        }
        return true;
    }

    // A widget that remembers, as the one that last had the focus inside it, a widget that no
    // longer exists: the next key to its window is sent to freed memory.
    static QString danglingFocus() {
        const QWidgetList all = QApplication::allWidgets();
        const QSet<const QWidget*> alive(all.cbegin(), all.cend());
        for (const QWidget* widget : all)
            if (const QWidget* focus = widget->focusWidget(); focus && !alive.contains(focus))
                return QStringLiteral("%1 \"%2\" (in %3) remembering a deleted widget as its focus")
                    .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                         QString::fromLatin1(widget->window()->metaObject()->className()));
        return {};
    }

    // The service running without faults again, every lingering dialog dismissed.
    bool calmDown() {
        if (!service_.isRunning())
            startService();
        service_.clearFaults();
        // One at a time, innermost first; a closed dialog may open another (a discard question).
        for (int quiet = 0, i = 0; quiet < 3 && i < 40; ++i) {
            quiet = dismissLingering(0) ? 0 : quiet + 1;
            settle(50); // not an outcome: a user's pause between looks, in which a closing sheet ends its slide
        }
        // A toggle sent by the last events may still be on its way back (a slow answer the service
        // logged as done): every request sent so far is answered or has failed within the timeout.
        settle(int(api::ApiSettings::current().requestTimeout * 1000.0) + 1000);
        noteMuteFilters();
        return service_.isRunning();
    }

    const Tally& tally() const { return tally_; }
    // By account, every mute filter it held after some event of this process's runs (a later run
    // checks the posts of the runs before it as well).
    static const QHash<QString, HeldMuteFilters>& heldMuteFilters() { return heldMuteFilters_; }
    // The service's stops and starts of this process's runs, with the ids it had handed out, for
    // the failure report: a service started again must number new statuses above those it served.
    static const QStringList& serviceRestarts() { return serviceRestarts_; }

    // What the event is about to do, for the hang report.
    void announce(const QString& description) {
        static const bool kTraced = qEnvironmentVariableIsSet("NUVRA_MONKEY_TRACE");
        if (kTraced)
            std::fprintf(stderr, "monkey: %s\n", qPrintable(label_ + description));
        watch_.begin((label_ + description).toStdString());
    }

private:
    quint64 pick(quint64 low, quint64 high) { return std::uniform_int_distribution<quint64>(low, high)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    template <typename T>
    T pickFrom(const QList<T>& items) {
        return items.at(qsizetype(pick(0, quint64(items.size() - 1))));
    }

    QList<QWidget*> visibleWindows() const {
        QList<QWidget*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && !widget->size().isEmpty())
                windows.append(widget);
        return windows;
    }

    // A window to act on: a popup or modal dialog when one is up (as input would go there), else
    // the active window most of the time, else any.
    QWidget* targetWindow() {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && chance(0.8))
            return modal;
        QWidget* active = QApplication::activeWindow();
        if (active && active->isVisible() && chance(0.6))
            return active;
        const QList<QWidget*> windows = visibleWindows();
        return windows.isEmpty() ? nullptr : pickFrom(windows);
    }

    void sendOne(QString* description) {
        // Weights of the kinds of events.
        static const QList<std::pair<const char*, int>> kKinds = {
            {"click", 30},      {"right-click", 4}, {"double-click", 4}, {"key", 22},    {"typing", 6},
            {"wheel", 10},      {"drag", 6},        {"resize", 3},       {"menu", 3},    {"route", 8},
            {"close-route", 5}, {"switch", 3},      {"activate", 4},     {"fault", 6},   {"clear-faults", 2},
            {"stop-start", 1},  {"control", 14},    {"like", 4},         {"compose", 3},
        };
        int total = 0;
        for (const auto& kind : kKinds)
            total += kind.second;
        int roll = int(pick(0, quint64(total - 1)));
        QString kind;
        for (const auto& entry : kKinds) {
            if (roll < entry.second) {
                kind = QString::fromLatin1(entry.first);
                break;
            }
            roll -= entry.second;
        }
        ++tally_.kinds[kind];
        *description = kind;
        ensureAMainWindow();
        if (kind == QLatin1String("click") || kind == QLatin1String("right-click") ||
            kind == QLatin1String("double-click"))
            click(kind, description);
        else if (kind == QLatin1String("key"))
            key(description);
        else if (kind == QLatin1String("typing"))
            typing(description);
        else if (kind == QLatin1String("wheel"))
            wheel(description);
        else if (kind == QLatin1String("drag"))
            drag(description);
        else if (kind == QLatin1String("resize"))
            resize(description);
        else if (kind == QLatin1String("menu"))
            menu(description);
        else if (kind == QLatin1String("route"))
            route(description);
        else if (kind == QLatin1String("close-route"))
            closeRoute(description);
        else if (kind == QLatin1String("switch"))
            switchAccount(description);
        else if (kind == QLatin1String("activate"))
            activate(description);
        else if (kind == QLatin1String("fault"))
            fault(description);
        else if (kind == QLatin1String("control"))
            control(description);
        else if (kind == QLatin1String("like"))
            like(description);
        else if (kind == QLatin1String("compose"))
            compose(description);
        else if (kind == QLatin1String("clear-faults"))
            service_.clearFaults();
        else
            stopOrStart(description);
    }

    QPoint randomPointIn(QWidget* window) {
        return {int(pick(0, quint64(std::max(0, window->width() - 1)))),
                int(pick(0, quint64(std::max(0, window->height() - 1))))};
    }

    // What a point of the window shows, for the log.
    static QString describe(QWidget* window, QPoint point) {
        QWidget* widget = window->childAt(point);
        if (!widget)
            widget = window;
        return QStringLiteral(" %1 \"%2\" at %3,%4 of %5")
            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
            .arg(point.x())
            .arg(point.y())
            .arg(QString::fromLatin1(window->metaObject()->className()));
    }

    // Input goes in as the platform hands it over: to the window, which finds the widget under
    // the point (or the focus), and is refused while a modal dialog blocks the window.
    void click(const QString& kind, QString* description) {
        QWidget* window = targetWindow();
        if (!window || !window->windowHandle())
            return;
        const QPoint point = randomPointIn(window);
        *description += describe(window, point);
        const QPointer<QWindow> handle(window->windowHandle());
        const Qt::MouseButton button = kind == QLatin1String("right-click") ? Qt::RightButton : Qt::LeftButton;
        const Qt::KeyboardModifiers modifiers = chance(0.1) ? Qt::ControlModifier : Qt::NoModifier;
        announce(*description);
        if (kind == QLatin1String("double-click")) {
            QTest::mouseDClick(handle, button, modifiers, point);
            return;
        }
        QTest::mousePress(handle, button, modifiers, point);
        if (handle)
            QTest::mouseRelease(handle, button, modifiers, point);
    }

    void key(QString* description) {
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* name;
        };
        // Quit (Ctrl+Q) is left out: the run ends when it has sent its events.
        static const QList<Key> kKeys = {
            {Qt::Key_Return, {}, "Return"},
            {Qt::Key_Escape, {}, "Escape"},
            {Qt::Key_Up, {}, "Up"},
            {Qt::Key_Down, {}, "Down"},
            {Qt::Key_Left, {}, "Left"},
            {Qt::Key_Right, {}, "Right"},
            {Qt::Key_Tab, {}, "Tab"},
            {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
            {Qt::Key_Space, {}, "Space"},
            {Qt::Key_Backspace, {}, "Backspace"},
            {Qt::Key_Delete, {}, "Delete"},
            {Qt::Key_PageDown, {}, "PageDown"},
            {Qt::Key_PageUp, {}, "PageUp"},
            {Qt::Key_Home, {}, "Home"},
            {Qt::Key_End, {}, "End"},
            {Qt::Key_N, Qt::ControlModifier, "Ctrl+N"},
            {Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+N"},
            {Qt::Key_Comma, Qt::ControlModifier, "Ctrl+,"},
            {Qt::Key_W, Qt::ControlModifier, "Ctrl+W"},
            {Qt::Key_Return, Qt::ControlModifier, "Ctrl+Return"},
            {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
            {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
            {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
            {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
            {Qt::Key_F, Qt::ControlModifier, "Ctrl+F"},
            {Qt::Key_R, Qt::ControlModifier, "Ctrl+R"},
            {Qt::Key_1, Qt::ControlModifier, "Ctrl+1"},
            {Qt::Key_2, Qt::ControlModifier, "Ctrl+2"},
            {Qt::Key_BracketLeft, Qt::ControlModifier, "Ctrl+["},
            {Qt::Key_BracketRight, Qt::ControlModifier, "Ctrl+]"},
            {Qt::Key_J, {}, "J"},
            {Qt::Key_K, {}, "K"},
            {Qt::Key_L, {}, "L"},
            {Qt::Key_R, {}, "R"},
        };
        const Key chosen = pickFrom(kKeys);
        QWindow* window = keyWindow();
        if (!window)
            return;
        // Closing the only main window leaves nothing to use until the next event opens one; a
        // user may, but not every time.
        if (chosen.key == Qt::Key_W && mainScenes().size() < 2 && chance(0.7))
            return;
        QWidget* focus = QApplication::focusWidget();
        *description +=
            QStringLiteral(" %1 to %2")
                .arg(QString::fromLatin1(chosen.name),
                     QString::fromLatin1(focus ? focus->metaObject()->className() : window->metaObject()->className()));
        announce(*description);
        keyClick(window, chosen.key, chosen.modifiers);
    }

    // A key pressed and released as the platform sends them, its modifiers first and last one by
    // one. Any press may close the window (Ctrl+W, a post from its composer, a menu that an Alt
    // press closes): then nothing more is sent to it.
    static void keyClick(QWindow* window, char key) {
        const QPointer<QWindow> alive(window);
        QTest::keyPress(window, key);
        if (alive)
            QTest::keyRelease(window, key);
    }
    static void keyClick(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        static const std::pair<Qt::KeyboardModifier, Qt::Key> kModifierKeys[] = {
            {Qt::ShiftModifier, Qt::Key_Shift},
            {Qt::ControlModifier, Qt::Key_Control},
            {Qt::AltModifier, Qt::Key_Alt},
            {Qt::MetaModifier, Qt::Key_Meta},
        };
        const QPointer<QWindow> alive(window);
        const QString windowName = nameOf(window);
        const auto gone = [&](const char* after) {
            if (alive)
                return false;
            std::fprintf(stderr, "monkey: the %s closed %s\n", after, qPrintable(windowName));
            return true;
        };
        Qt::KeyboardModifiers down;
        for (const auto& [modifier, modifierKey] : kModifierKeys) {
            if (!(modifiers & modifier))
                continue;
            QTest::simulateEvent(window, true, modifierKey, down, QString(), false, -1);
            down |= modifier;
            if (gone("modifier's press"))
                return;
        }
        const char ascii = QTest::keyToAscii(key);
        const QString text = ascii ? QString(QChar::fromLatin1(ascii)) : QString();
        QTest::simulateEvent(window, true, key, modifiers, text, false, -1);
        if (alive)
            QTest::simulateEvent(window, false, key, modifiers, text, false, -1);
        for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys); ++it) {
            if (!(down & it->first))
                continue;
            if (!alive)
                return;
            down &= ~it->first;
            QTest::simulateEvent(window, false, it->second, down, QString(), false, -1);
        }
    }
    static QString nameOf(QWindow* window) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
                return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        return QString::fromLatin1(window->metaObject()->className());
    }

    // Keys go to the focus window, as the platform sends them (a popup's while one is up).
    QWindow* keyWindow() {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->isVisible())
            return focus;
        QWidget* window = targetWindow();
        return window ? window->windowHandle() : nullptr;
    }

    // A click at the middle of a widget, as the platform reports it to the widget's window.
    static void clickAt(QWidget* widget, QPoint inWidget) {
        QWidget* window = widget->window();
        const QPointer<QWindow> handle(window->windowHandle());
        if (!handle)
            return;
        const QPoint point = widget->mapTo(window, inWidget);
        QTest::mousePress(handle, Qt::LeftButton, {}, point);
        if (handle)
            QTest::mouseRelease(handle, Qt::LeftButton, {}, point);
    }

    // A click on a random control a user can see: a button, a field, a row's button.
    void control(QString* description) {
        QWidget* window = targetWindow();
        if (!window)
            return;
        QList<QWidget*> controls;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus &&
                !widget->visibleRegion().isEmpty())
                controls.append(widget);
        if (controls.isEmpty())
            return;
        QWidget* chosen = pickFrom(controls);
        const QPoint point = chosen->visibleRegion().boundingRect().center();
        *description += describe(window, chosen->mapTo(window, point));
        announce(*description);
        clickAt(chosen, point);
    }

    // A click on the like button of a status row shown in a window.
    void like(QString* description) {
        QList<QWidget*> buttons;
        for (QWidget* window : visibleWindows())
            for (auto* cell : window->findChildren<status::StatusTableViewCell*>())
                if (cell->isVisible() && cell->likeButton()->isVisible() &&
                    !cell->likeButton()->button()->visibleRegion().isEmpty())
                    buttons.append(cell->likeButton()->button());
        if (buttons.isEmpty())
            return;
        QWidget* button = pickFrom(buttons);
        *description += QStringLiteral(" a like button of %1 rows").arg(buttons.size());
        announce(*description);
        clickAt(button, button->rect().center());
    }

    // Words into a composer and Ctrl+Return, or Ctrl+N for one when none is open.
    void compose(QString* description) {
        QList<compose_screens::ComposeViewController*> composers;
        for (QWidget* window : visibleWindows())
            for (auto* composer : window->findChildren<compose_screens::ComposeViewController*>())
                if (composer->isVisible())
                    composers.append(composer);
        if (composers.isEmpty() || chance(0.2)) {
            const QList<MainSceneDelegate*> scenes = mainScenes();
            if (scenes.isEmpty())
                return;
            QWidget* window = pickFrom(scenes)->window();
            if (!window || !window->windowHandle())
                return;
            *description += QStringLiteral(" Ctrl+N");
            announce(*description);
            window->activateWindow();
            QApplication::setActiveWindow(window);
            keyClick(window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
            return;
        }
        compose_screens::ComposeViewController* composer = pickFrom(composers);
        QWidget* window = composer->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        composer->composeField()->setFocus();
        typing(description);
        if (chance(0.7) && window->windowHandle()) {
            *description += QStringLiteral(" Ctrl+Return");
            announce(*description);
            keyClick(window->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        }
    }

    void typing(QString* description) {
        static const QStringList kWords = {QStringLiteral("monkey"), QStringLiteral("banana"), QStringLiteral("tree"),
                                           QStringLiteral("cat"),    QStringLiteral("party"),  QStringLiteral("Ada"),
                                           QStringLiteral("42"),     QStringLiteral("road"),   QStringLiteral("nuvra")};
        const QPointer<QWindow> window = keyWindow();
        if (!window)
            return;
        QString text;
        for (int i = int(pick(1, 4)); i > 0; --i)
            text += pickFrom(kWords) + QLatin1Char(' ');
        text += QString::number(pick(0, 99999));
        *description += QStringLiteral(" \"%1\"").arg(text);
        announce(*description);
        for (const QChar c : text) {
            if (!window)
                return;
            keyClick(window.data(), c.toLatin1());
        }
    }

    void wheel(QString* description) {
        QWidget* window = targetWindow();
        if (!window || !window->windowHandle())
            return;
        const QPoint point = randomPointIn(window);
        const int steps = int(pick(1, 6)) * (chance(0.5) ? 1 : -1);
        const bool horizontal = chance(0.15);
        const QPoint delta = horizontal ? QPoint(steps * 120, 0) : QPoint(0, steps * 120);
        *description += describe(window, point) + QStringLiteral(" by %1").arg(steps);
        announce(*description);
        QWindowSystemInterface::handleWheelEvent(window->windowHandle(), QPointF(point),
                                                 QPointF(window->mapToGlobal(point)), QPoint(), delta);
        QCoreApplication::processEvents();
    }

    void drag(QString* description) {
        QWidget* window = targetWindow();
        if (!window || !window->windowHandle())
            return;
        const QPointer<QWindow> handle(window->windowHandle());
        const QPoint from = randomPointIn(window);
        const QPoint by(int(pick(0, 600)) - 300, int(pick(0, 600)) - 300);
        *description += describe(window, from) + QStringLiteral(" by %1,%2").arg(by.x()).arg(by.y());
        announce(*description);
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        const int steps = int(pick(2, 8));
        // Within the window: the platform reports a drag out of it at the window's edge.
        const auto inside = [&](QPoint point) {
            return QPoint(std::clamp(point.x(), 0, std::max(0, handle->width() - 1)),
                          std::clamp(point.y(), 0, std::max(0, handle->height() - 1)));
        };
        for (int i = 1; i <= steps && handle; ++i)
            QTest::mouseMove(handle, inside(from + by * i / steps), 15);
        if (handle)
            QTest::mouseRelease(handle, Qt::LeftButton, {}, inside(from + by));
    }

    void resize(QString* description) {
        const QList<QWidget*> windows = visibleWindows();
        if (windows.isEmpty())
            return;
        QWidget* window = pickFrom(windows);
        if (qobject_cast<QMenu*>(window))
            return;
        const QSize size(int(pick(280, 1700)), int(pick(240, 1100)));
        *description += QStringLiteral(" %1 to %2x%3")
                            .arg(QString::fromLatin1(window->metaObject()->className()))
                            .arg(size.width())
                            .arg(size.height());
        announce(*description);
        window->resize(size);
    }

    void menu(QString* description) {
        QList<QAction*> actions;
        for (QWidget* window : visibleWindows())
            if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuWidget())
                for (QMenu* menu : main->menuBar()->findChildren<QMenu*>())
                    for (QAction* action : menu->actions())
                        if (action->isEnabled() && !action->isSeparator() && !action->menu() &&
                            action->menuRole() != QAction::QuitRole)
                            actions.append(action);
        if (actions.isEmpty())
            return;
        QAction* action = pickFrom(actions);
        if (action->text() == QLatin1String("Close Window") && mainScenes().size() < 2 && chance(0.7))
            return;
        *description += QStringLiteral(" \"%1\"").arg(action->text());
        announce(*description);
        action->trigger();
    }

    // The navigation hosts of the visible windows (the columns, the column windows).
    QList<QPointer<QWidget>> hosts() const {
        QList<QPointer<QWidget>> found;
        for (QWidget* window : visibleWindows())
            for (QWidget* widget : window->findChildren<QWidget*>())
                if (widget->isVisible() && dynamic_cast<layout::NavigationHost*>(widget))
                    found.append(widget);
        return found;
    }

    void route(QString* description) {
        const QList<QPointer<QWidget>> found = hosts();
        if (found.isEmpty())
            return;
        QWidget* widget = pickFrom(found);
        auto* host = dynamic_cast<layout::NavigationHost*>(widget);
        const model::Account& account = host->account();
        if (account.isNull())
            return;
        const store::RealmRef realm = model::openStore();
        const store::Results statuses =
            realm->objects(QStringLiteral("Status")).filter(QStringLiteral("accountId == %@"), {account.id()});
        const qsizetype count = statuses.count();
        const std::optional<model::Status> status =
            count ? std::optional(model::Status(statuses.at(qsizetype(pick(0, quint64(count - 1)))))) : std::nullopt;
        const std::optional<model::User> user =
            status && !status->user().isNull() ? std::optional(status->user()) : std::nullopt;
        static const QStringList kNames = {QStringLiteral("ada_lovelace"), QStringLiteral("grace_hopper"),
                                           QStringLiteral("nuvra_demo"), QStringLiteral("reader_three"),
                                           QStringLiteral("nobody_here")};
        static const QStringList kQueries = {QStringLiteral("cat"), QStringLiteral("#nuvra"),
                                             QStringLiteral("from:ada_lovelace"), QStringLiteral("\"a phrase\""),
                                             QStringLiteral("-filter:retweets")};
        const int which = int(pick(0, 11));
        *description += QStringLiteral(" %1 in a host of @%2").arg(which).arg(account.screenName());
        announce(*description);
        switch (which) {
        case 0:
            if (status)
                host->showStatus(*status);
            break;
        case 1: host->showStatus(status && chance(0.8) ? status->id() : QStringLiteral("1")); break;
        case 2: host->showUser(pickFrom(kNames)); break;
        case 3:
            if (user)
                host->showUser(*user);
            break;
        case 4: host->showSearch(pickFrom(kQueries)); break;
        case 5:
            if (status)
                host->showThread(*status);
            break;
        case 6:
            if (user)
                host->showFollowers(*user);
            break;
        case 7:
            if (user)
                host->showFollowing(*user);
            break;
        case 8:
            if (user)
                chance(0.5) ? host->showTweets(*user) : host->showLikes(*user);
            break;
        case 9:
            if (user)
                host->showConversation(*user);
            break;
        case 10:
            if (status)
                host->showRetweeters(*status);
            break;
        default:
            if (user)
                host->showMentions(*user);
            break;
        }
    }

    void closeRoute(QString* description) {
        QList<QPointer<kit::NavigationStack>> stacks;
        for (QWidget* window : visibleWindows())
            for (kit::NavigationStack* stack : window->findChildren<kit::NavigationStack*>())
                if (stack->isVisible() && stack->screens().size() > 1)
                    stacks.append(stack);
        if (stacks.isEmpty())
            return;
        kit::NavigationStack* stack = pickFrom(stacks);
        const bool toRoot = chance(0.3);
        *description +=
            QStringLiteral(" %1 of %2 screens").arg(QLatin1String(toRoot ? "all" : "one")).arg(stack->screens().size());
        announce(*description);
        if (toRoot)
            stack->popToRoot(chance(0.5));
        else
            stack->pop(chance(0.5));
    }

    static QList<MainSceneDelegate*> mainScenes() { return shell()->sessions().mainScenes(); }
    static ShellApplication* shell() { return shellApplication; }

    void switchAccount(QString* description) {
        const QList<MainSceneDelegate*> scenes = mainScenes();
        if (scenes.isEmpty())
            return;
        MainSceneDelegate* scene = pickFrom(scenes);
        const store::RealmRef realm = model::openStore();
        QStringList ids;
        for (const store::Object& account : realm->objects(QString::fromLatin1(model::Account::kClassName)).objects())
            ids.append(model::Account(account).id());
        ids.removeAll(scene->accountId());
        if (ids.isEmpty())
            return;
        const QString id = pickFrom(ids);
        *description += QStringLiteral(" to %1").arg(id);
        announce(*description);
        scene->switchToAccount(id);
    }

    void activate(QString* description) {
        const QList<QWidget*> windows = visibleWindows();
        if (windows.isEmpty())
            return;
        QWidget* window = pickFrom(windows);
        *description += QStringLiteral(" ") + QString::fromLatin1(window->metaObject()->className());
        announce(*description);
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }

    void fault(QString* description) {
        if (!service_.isRunning())
            return;
        static const QStringList kRoutes = {
            QStringLiteral("*"),
            QStringLiteral("/1.1/*"),
            QStringLiteral("/1.1/statuses/home_timeline.json"),
            QStringLiteral("/1.1/statuses/mentions_timeline.json"),
            QStringLiteral("/1.1/statuses/user_timeline.json"),
            QStringLiteral("/1.1/statuses/show.json"),
            QStringLiteral("/1.1/statuses/update.json"),
            QStringLiteral("/1.1/favorites/*"),
            QStringLiteral("/1.1/statuses/retweet/*"),
            QStringLiteral("/1.1/users/*"),
            QStringLiteral("/1.1/friendships/*"),
            QStringLiteral("/1.1/search/*"),
            QStringLiteral("/1.1/direct_messages/*"),
            QStringLiteral("/1.1/account/*"),
            QStringLiteral("/1.1/lists/*"),
            QStringLiteral("/1.1/media/upload.json"),
            QStringLiteral("/media/*"),
            QStringLiteral("/pages/*"),
        };
        QJsonObject fault{{QStringLiteral("route"), pickFrom(kRoutes)}};
        // A few requests, or every one until the faults are cleared.
        fault.insert(QStringLiteral("count"), chance(0.3) ? -1 : int(pick(1, 6)));
        switch (pick(0, 5)) {
        case 0: { // an error status with the service's body
            static const QList<int> kStatuses = {500, 503, 429, 404, 401, 403, 400, 502};
            fault.insert(QStringLiteral("status"), pickFrom(kStatuses));
            break;
        }
        case 1: // a timeout: no answer within the client's limit, and none made
            fault.insert(QStringLiteral("status"), 503);
            fault.insert(QStringLiteral("delayMs"), 12000);
            break;
        case 2: // a body cut short
            fault.insert(QStringLiteral("body"), QStringLiteral("truncated"));
            break;
        case 3: { // a malformed, empty or HTML body
            static const QStringList kBodies = {QStringLiteral("malformed"), QStringLiteral("empty"),
                                                QStringLiteral("html")};
            fault.insert(QStringLiteral("body"), pickFrom(kBodies));
            fault.insert(QStringLiteral("status"), chance(0.5) ? 200 : 500);
            break;
        }
        default: // a slow answer, within the limit
            fault.insert(QStringLiteral("delayMs"), int(pick(200, 2500)));
            break;
        }
        *description += QStringLiteral(" ") + QString::fromUtf8(QJsonDocument(fault).toJson(QJsonDocument::Compact));
        announce(*description);
        if (service_.setFault(fault))
            ++tally_.faults;
    }

    void stopOrStart(QString* description) {
        if (service_.isRunning()) {
            *description += QStringLiteral(" stop");
            announce(*description);
            const QJsonObject state = service_.control("GET", QStringLiteral("/__control/state")).toObject();
            service_.stop();
            serviceRestarts_ << QStringLiteral("stopped after event %1, the last id handed out %2, newest status %3")
                                    .arg(tally_.events)
                                    .arg(state.value(QLatin1String("next_id")).toString(),
                                         state.value(QLatin1String("newest_id")).toString());
            ++tally_.stops;
        } else {
            *description += QStringLiteral(" start");
            announce(*description);
            startService();
        }
    }

    void startService() {
        if (!service_.start())
            return;
        const QJsonObject state = service_.control("GET", QStringLiteral("/__control/state")).toObject();
        serviceRestarts_ << QStringLiteral("started after event %1, the last id handed out %2, newest status %3")
                                .arg(tally_.events)
                                .arg(state.value(QLatin1String("next_id")).toString(),
                                     state.value(QLatin1String("newest_id")).toString());
    }

    void noteMuteFilters() {
        const store::RealmRef realm = model::openStore();
        if (!realm)
            return;
        realm->refresh();
        for (const QString& account : {kDemoId, kAdaId})
            heldMuteFilters_[account].addStored(*realm, account);
    }

    void ensureAMainWindow() {
        if (mainScenes().isEmpty())
            shell()->sessions().activate(std::nullopt);
    }

    // Dismisses a dialog or menu up longer than `ms`, as a user would: the innermost first (an open
    // menu, then the modal dialog), one at a time. Closing a window under an open menu of its own
    // would delete that menu inside its own loop, which no user can do. True when one was dismissed.
    bool dismissLingering(int ms) {
        const qint64 now = clock_.elapsed();
        QSet<QWidget*> visible;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const bool dialog = qobject_cast<QDialog*>(widget) != nullptr;
            const bool popup = qobject_cast<QMenu*>(widget) != nullptr || widget == QApplication::activePopupWidget();
            if (!widget->isVisible() || (!dialog && !popup))
                continue;
            visible.insert(widget);
            if (!firstSeen_.contains(widget))
                firstSeen_.insert(widget, now);
        }
        for (auto it = firstSeen_.begin(); it != firstSeen_.end();)
            it = visible.contains(it.key()) ? std::next(it) : firstSeen_.erase(it);
        const auto lingering = [&](QWidget* widget) {
            const auto seen = firstSeen_.constFind(widget);
            return seen != firstSeen_.constEnd() && now - *seen >= ms;
        };
        QWidget* target = nullptr;
        if (QWidget* popup = QApplication::activePopupWidget())
            target = lingering(popup) ? popup : nullptr;
        else if (QWidget* modal = QApplication::activeModalWidget())
            target = lingering(modal) ? modal : nullptr;
        else
            for (QWidget* widget : visible)
                if (lingering(widget)) {
                    target = widget;
                    break;
                }
        if (!target)
            return false;
        if (auto* box = qobject_cast<QDialog*>(target)) {
            // Escape first, as a user would; reject() when it does not close.
            const QPointer<QDialog> alive(box);
            QTest::keyPress(box, Qt::Key_Escape);
            if (alive)
                QTest::keyRelease(box, Qt::Key_Escape);
            if (alive && box->isVisible())
                box->reject();
        } else {
            target->close();
        }
        ++tally_.closedDialogs;
        return true;
    }

public:
    static inline ShellApplication* shellApplication = nullptr;

private:
    ServiceProcess& service_;
    MonkeyRun run_;
    std::mt19937_64 random_;
    int boundMs_;
    HangWatch watch_;
    Tally tally_;
    QElapsedTimer clock_;
    QHash<QWidget*, qint64> firstSeen_;
    static inline QHash<QString, HeldMuteFilters> heldMuteFilters_;
    static inline QStringList serviceRestarts_;
    QString label_;
};

// SQLite's own check of every page and index of the store file.
QString integrityOf(const QString& path) {
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result = QStringLiteral("cannot open: ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                result += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) +
                          QLatin1Char(' ');
        } else {
            result = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result.trimmed();
}

QString accountOfToken(const QString& token) {
    for (int i = 0; i < 3; ++i)
        if (ServiceProcess::account(i).token == token)
            return ServiceProcess::account(i).userId;
    return {};
}

// What the service answered in full, for the client to hear: a 200 without a fault. (A slow
// answer is within the client's limit; a timeout is a fault with an error status.)
bool confirmed(const QJsonValue& entry) {
    return entry[QLatin1String("status")].toInt() == 200 && !entry[QLatin1String("fault")].toBool();
}

class MonkeyRunner {
public:
    static void run(ServiceProcess& service, ShellApplication& shell, const MonkeyRun& monkeyRun) {
        const int boundMs = environmentInt("NUVRA_MONKEY_BOUND_MS", 10000);
        std::fprintf(stderr, "monkey: seed %llu, %d events (NUVRA_MONKEY_SEED=%llu NUVRA_MONKEY_EVENTS=%d)\n",
                     static_cast<unsigned long long>(monkeyRun.seed), monkeyRun.events,
                     static_cast<unsigned long long>(monkeyRun.seed), monkeyRun.events);
        Monkey::shellApplication = &shell;
        Monkey monkey(service, monkeyRun, boundMs);
        QString failure;
        const bool answered = monkey.play(&failure);
        const Monkey::Tally& tally = monkey.tally();
        QStringList kinds;
        for (auto it = tally.kinds.cbegin(); it != tally.kinds.cend(); ++it)
            kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        kinds.sort();
        std::fprintf(
            stderr, "monkey: seed %llu sent %d events (%s), %d faults, %d service stops, %d dialogs dismissed\n",
            static_cast<unsigned long long>(monkeyRun.seed), tally.events,
            kinds.join(QStringLiteral(", ")).toUtf8().constData(), tally.faults, tally.stops, tally.closedDialogs);
        ASSERT_TRUE(answered) << failure.toStdString();
        ASSERT_TRUE(monkey.calmDown()) << service.errorString().toStdString();

        const QString storePath = store::Configuration::defaultPath();
        EXPECT_EQ(integrityOf(storePath), QStringLiteral("ok")) << "seed " << monkeyRun.seed;
        checkConfirmedStatuses(service, shell, monkeyRun);
    }

private:
    // Every like or unlike the service confirmed last for a status is what every stored copy of
    // it says (but a draft's own, see draftCopies), and every status it confirmed posting (and
    // still has) is stored once the poster's home column has refreshed, unless a mute filter the
    // poster held matches it.
    static void checkConfirmedStatuses(ServiceProcess& service, ShellApplication& shell, const MonkeyRun& run) {
        const QJsonArray requests = service.requests();
        QHash<QString, std::pair<bool, bool>> lastLike; // "account/status": liked, confirmed
        QHash<QString, QStringList> posted;             // account: texts
        for (const QJsonValue& entry : requests) {
            const QString path = entry[QLatin1String("path")].toString();
            const QString account =
                accountOfToken(entry[QLatin1String("oauth")][QLatin1String("oauth_token")].toString());
            if (account.isEmpty())
                continue;
            const QJsonValue params = entry[QLatin1String("params")];
            if (path == QLatin1String("/1.1/favorites/create.json") ||
                path == QLatin1String("/1.1/favorites/destroy.json"))
                lastLike.insert(account + QLatin1Char('/') + params[QLatin1String("id")].toString(),
                                {path.endsWith(QLatin1String("create.json")), confirmed(entry)});
            else if (path == QLatin1String("/1.1/statuses/update.json") && confirmed(entry))
                posted[account].append(params[QLatin1String("status")].toString());
        }
        const store::RealmRef realm = model::openStore();
        realm->refresh();
        int likesChecked = 0;
        int draftCopiesLeftOut = 0;
        const QSet<qint64> heldByDrafts = draftCopies(*realm);
        for (auto it = lastLike.cbegin(); it != lastLike.cend(); ++it) {
            if (!it->second)
                continue; // the service's answer did not reach the client whole: either may hold
            const QString account = it.key().section(QLatin1Char('/'), 0, 0);
            const QString id = it.key().section(QLatin1Char('/'), 1);
            if (model::Account::find(*realm, account).isNull())
                continue;
            for (const store::Object& copy : realm->objects(QStringLiteral("Status"))
                                                 .filter(QStringLiteral("id == %@ AND accountId == %@"), {id, account})
                                                 .objects()) {
                if (heldByDrafts.contains(copy.rowId())) {
                    ++draftCopiesLeftOut;
                    continue;
                }
                EXPECT_EQ(model::Status(copy).likedByMe(), it->first)
                    << "seed " << run.seed << ": the store lost the confirmed " << (it->first ? "like" : "unlike")
                    << " of " << id.toStdString() << " by " << account.toStdString() << "; the requests about it:\n"
                    << requestsAbout(requests, id).toStdString() << "the copy: " << whereIs(*realm, copy).toStdString();
                ++likesChecked;
            }
        }
        int postsChecked = 0;
        int postsMuted = 0;
        for (auto it = posted.cbegin(); it != posted.cend(); ++it) {
            const QString account = it.key();
            if (model::Account::find(*realm, account).isNull())
                continue;
            if (serviceStatusesOf(account, it.value()).isEmpty())
                continue;
            // One refresh of the home, after every run the monkey left under way, without faults:
            // it brings every status above the newest the home holds.
            const std::optional<timelines::PersistedTimelineUpdater::RefreshResult> refreshed =
                refreshHome(shell, account);
            ASSERT_TRUE(refreshed) << "seed " << run.seed << ": the home of " << account.toStdString()
                                   << " did not refresh";
            // The service's statuses are found by their text, and a text may have been posted again
            // after a post whose answer a fault cut off (the client never heard of that one): of the
            // statuses with a text, as many as the client was told of must be stored, less those a
            // mute filter the account held matches, which the client rightly leaves out.
            const HeldMuteFilters held = Monkey::heldMuteFilters().value(account);
            const settings::FilterMatcher muted = held.matcher();
            const QStringList texts(QSet<QString>(it.value().cbegin(), it.value().cend()).values());
            for (const QString& text : texts) {
                QStringList ids;
                QStringList mutedIds;
                for (const api::JSON& status : serviceStatusesOf(account, {text})) {
                    const QString id = status[QStringLiteral("id_str")].asString().value_or(QString());
                    const std::optional<model::Status> mapped = model::Status::fromJson(status, account);
                    (mapped && muted.matches(*mapped) ? mutedIds : ids).append(id);
                }
                const qsizetype confirmedPosts = std::max<qsizetype>(
                    0, std::min(it.value().count(text), ids.size() + mutedIds.size()) - mutedIds.size());
                postsMuted += int(mutedIds.size());
                if (confirmedPosts == 0)
                    continue;
                const auto storedIds = [&] {
                    const store::RealmRef now = model::openStore();
                    now->refresh();
                    QStringList stored;
                    for (const QString& id : ids)
                        if (!now->objects(QStringLiteral("Status"))
                                 .filter(QStringLiteral("id == %@ AND accountId == %@"), {id, account})
                                 .isEmpty())
                            stored.append(id);
                    return stored;
                };
                const bool stored = storedIds().size() >= confirmedPosts;
                EXPECT_TRUE(stored)
                    << "seed " << run.seed << ": the store holds " << storedIds().join(QLatin1Char(' ')).toStdString()
                    << " of the statuses " << ids.join(QLatin1Char(' ')).toStdString() << ", " << confirmedPosts
                    << " of them posted and confirmed (left out as muted: "
                    << (mutedIds.isEmpty() ? QStringLiteral("none") : mutedIds.join(QLatin1Char(' '))).toStdString()
                    << "); the refresh " << (refreshed->answered ? "was answered" : "failed: ")
                    << refreshed->failure.value_or(QString()).toStdString() << "; the requests about them:\n"
                    << requestsAbout(service.requests(), ids.value(0)).toStdString() << "\nthe home refreshes:\n"
                    << homeRequests(service.requests(), account).toStdString() << "\n"
                    << homeState(account, ids).toStdString()
                    << "the mute filters held during the runs: " << held.describe().toStdString() << "\n"
                    << "the service's stops and starts:\n  "
                    << Monkey::serviceRestarts().join(QStringLiteral("\n  ")).toStdString() << "\n";
                postsChecked += int(confirmedPosts);
            }
        }
        std::fprintf(stderr,
                     "monkey: seed %llu: store ok, %d stored likes and %d posted statuses checked, %d posted "
                     "statuses left out as muted, %d draft copies of liked statuses left out\n",
                     static_cast<unsigned long long>(run.seed), likesChecked, postsChecked, postsMuted,
                     draftCopiesLeftOut);
    }

    // The rows of the statuses the drafts hold, with the statuses nested in them. A draft keeps its
    // own deep copy of the status it replies to and of the one it quotes, taken when the draft is
    // written (a failed post writes the copy its composer took at sending), so that trimming or
    // deleting the originals leaves the draft whole. A like confirmed after the copy was taken does
    // not reach it, and need not: the draft's screens show no like (the composer shows the reply's
    // or quote's author, text and media, the drafts list the draft's own text and attachments), and
    // sending it names the status by its id only.
    static QSet<qint64> draftCopies(store::Realm& realm) {
        QSet<qint64> rows;
        const auto collect = [&rows](const auto& self, const model::Status& status) -> void {
            if (status.isNull() || rows.contains(status.object().rowId()))
                return;
            rows.insert(status.object().rowId());
            self(self, status.retweetedStatus());
            self(self, status.quotedStatus());
        };
        for (const store::Object& stored : realm.objects(QStringLiteral("StatusUpdateDraft")).objects()) {
            const model::StatusUpdateDraft draft(stored);
            collect(collect, draft.inReplyTo());
            collect(collect, draft.quoting());
        }
        return rows;
    }

    // The logged requests that name the status, a line each with its place in the log, for a
    // failure to show what the client asked and heard.
    // Where a stored status is (which timeline's list, or inside which status), for a failure's message.
    static QString whereIs(store::Realm& realm, const store::Object& copy) {
        QStringList places;
        for (const char* kind : {"HomeTimeline", "MentionTimeline", "LikesTimeline", "TwitterListTimeline"})
            for (const store::Object& timeline : realm.objects(QString::fromLatin1(kind)).objects())
                for (const store::Object& listed : timeline.list(QStringLiteral("statuses")).objects())
                    if (listed == copy)
                        places << QString::fromLatin1(kind);
        for (const auto& [kind, link] :
             {std::pair{"Bookmark", "status"}, {"StatusUpdateDraft", "inReplyTo"}, {"StatusUpdateDraft", "quoting"}})
            for (const store::Object& holder : realm.objects(QString::fromLatin1(kind)).objects())
                if (const store::Object inner = holder.link(QString::fromLatin1(link)); inner && inner == copy)
                    places << QStringLiteral("%1's %2").arg(QString::fromLatin1(kind), QString::fromLatin1(link));
        for (const store::Object& status : realm.objects(QStringLiteral("Status")).objects())
            for (const char* nested : {"retweetedStatus", "quotedStatus"})
                if (const store::Object inner = status.link(QString::fromLatin1(nested)); inner && inner == copy)
                    places << QStringLiteral("%1 of %2").arg(QString::fromLatin1(nested), status.string(u"id"));
        return QStringLiteral("row %1, %2 likes, in %3\n")
            .arg(copy.rowId())
            .arg(copy.integer(u"likeCount"))
            .arg(places.isEmpty() ? QStringLiteral("nothing") : places.join(QStringLiteral(", ")));
    }
    // The account's last home requests with what they asked: since_id, max_id and count.
    static QString homeRequests(const QJsonArray& requests, const QString& account, qsizetype count = 12) {
        QStringList lines;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const QJsonValue entry = requests.at(i);
            if (entry[QLatin1String("path")].toString() != QLatin1String("/1.1/statuses/home_timeline.json") ||
                accountOfToken(entry[QLatin1String("oauth")][QLatin1String("oauth_token")].toString()) != account)
                continue;
            const QJsonValue params = entry[QLatin1String("params")];
            QStringList asked;
            for (const char* name : {"since_id", "max_id", "count"})
                if (const QString value = params[QLatin1String(name)].toString(); !value.isEmpty())
                    asked << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
            lines << QStringLiteral("  #%1 %2 -> %3%4")
                         .arg(i)
                         .arg(asked.join(QLatin1Char(' ')))
                         .arg(entry[QLatin1String("status")].toInt())
                         .arg(entry[QLatin1String("fault")].toBool() ? QStringLiteral(" (fault)") : QString());
        }
        return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
    }

    // What decides whether a refresh brings the statuses: the home's newest stored ids (a refresh
    // asks only for statuses above the newest), where each status would lie among them, and the
    // account's mute filters (a refresh stores no status they match).
    static QString homeState(const QString& account, const QStringList& ids) {
        const store::RealmRef realm = model::openStore();
        realm->refresh();
        const model::HomeTimeline home = model::HomeTimeline::find(*realm, account);
        if (home.isNull())
            return QStringLiteral("no stored home timeline\n");
        const model::ModelList<model::Status> statuses = home.statuses();
        QStringList newest;
        qsizetype unordered = -1;
        for (qsizetype i = 0; i < statuses.count(); ++i) {
            if (i < 8)
                newest << statuses.at(i).id();
            if (unordered < 0 && i > 0 && statuses.at(i).idValue() >= statuses.at(i - 1).idValue())
                unordered = i;
        }
        QString text =
            QStringLiteral("the home holds %1 statuses (last update %2), newest first: %3%4\n")
                .arg(statuses.count())
                .arg(home.lastUpdate() ? home.lastUpdate()->toString(Qt::ISODateWithMs) : QStringLiteral("never"))
                .arg(newest.join(QLatin1Char(' ')))
                .arg(unordered < 0 ? QString()
                                   : QStringLiteral("; out of order at row %1 (%2 after %3)")
                                         .arg(unordered)
                                         .arg(statuses.at(unordered).id(), statuses.at(unordered - 1).id()));
        for (const QString& id : ids) {
            const qint64 value = id.toLongLong();
            qsizetype below = 0;
            while (below < statuses.count() && statuses.at(below).idValue() > value)
                ++below;
            text += QStringLiteral("  %1: %2 stored home statuses above it%3; copies of the account: %4\n")
                        .arg(id)
                        .arg(below)
                        .arg(below < statuses.count() ? QStringLiteral(", next below %1").arg(statuses.at(below).id())
                                                      : QString())
                        .arg(model::Status::storedCopies(*realm, account, id).count());
        }
        HeldMuteFilters now;
        now.addStored(*realm, account);
        return text + QStringLiteral("mute filters: %1\n").arg(now.describe());
    }

    static QString requestsAbout(const QJsonArray& requests, const QString& id) {
        QStringList lines;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const QJsonValue entry = requests.at(i);
            const QString text = QString::fromUtf8(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact));
            if (!text.contains(id))
                continue;
            lines << QStringLiteral("  #%1 %2 %3 -> %4%5 by %6")
                         .arg(i)
                         .arg(entry[QLatin1String("method")].toString(), entry[QLatin1String("path")].toString())
                         .arg(entry[QLatin1String("status")].toInt())
                         .arg(entry[QLatin1String("fault")].toBool() ? QStringLiteral(" (fault)") : QString())
                         .arg(accountOfToken(entry[QLatin1String("oauth")][QLatin1String("oauth_token")].toString()));
        }
        return lines.join(QLatin1Char('\n'));
    }

    // The account's statuses at the service with those texts.
    static QList<api::JSON> serviceStatusesOf(const QString& account, const QStringList& texts) {
        int index = 0;
        while (index < 3 && ServiceProcess::account(index).userId != account)
            ++index;
        std::optional<QList<api::JSON>> found;
        serviceAccountClient(index)->fetchUserTimeline(
            account, {.page = api::TwitterPage{std::nullopt, std::nullopt, 200}}, std::nullopt,
            [&](const api::JSON& json, const api::HTTPResponse&) {
                QList<api::JSON> matching;
                if (const auto statuses = json.asArray())
                    for (const api::JSON& status : *statuses) {
                        const QString text = status[QStringLiteral("full_text")].asString().value_or(
                            status[QStringLiteral("text")].asString().value_or(QString()));
                        // The whole text, after the names a reply starts with.
                        const QString shown = text.trimmed();
                        for (const QString& posted : texts)
                            if (!posted.trimmed().isEmpty() &&
                                (shown == posted.trimmed() || (shown.startsWith(QLatin1Char('@')) &&
                                                               shown.endsWith(QLatin1Char(' ') + posted.trimmed()))))
                                matching.append(status);
                    }
                found = matching;
            },
            [&](const api::RequestError&) { found = QList<api::JSON>(); });
        waitFor([&] { return found.has_value(); });
        return found.value_or(QList<api::JSON>());
    }

    // Shows the account in the first main window and refreshes its home timeline once every run
    // queued before has ended, however recently it was refreshed; none when the account is gone.
    static std::optional<timelines::PersistedTimelineUpdater::RefreshResult> refreshHome(ShellApplication& shell,
                                                                                         const QString& account) {
        if (shell.sessions().mainScenes().isEmpty())
            shell.sessions().activate(std::nullopt);
        if (MainSceneDelegate* scene = shell.sessions().mainScenes().value(0))
            scene->switchToAccount(account);
        const store::RealmRef realm = model::openStore();
        realm->refresh();
        const model::Account stored = model::Account::find(*realm, account);
        if (stored.isNull())
            return std::nullopt;
        std::optional<timelines::PersistedTimelineUpdater::RefreshResult> result;
        timelines::HomeTimelineUpdater::updater(stored)->refresh(
            true, true, [&result](const timelines::PersistedTimelineUpdater::RefreshResult& ended) { result = ended; });
        waitFor([&] { return result.has_value(); }, 60000);
        return result;
    }
};

TEST_F(ShellMonkeyTest, RandomUseUnderServiceFaultsLeavesNoHangAndAStoreWithWhatTheServiceConfirmed) {
    ASSERT_TRUE(signInBothAccounts());
    QList<MonkeyRun> runs;
    if (qEnvironmentVariableIsSet("NUVRA_MONKEY_SEED"))
        runs.append({qEnvironmentVariable("NUVRA_MONKEY_SEED").toULongLong(),
                     environmentInt("NUVRA_MONKEY_EVENTS", kShortRun.events)});
    else
        runs = QList<MonkeyRun>{kShortRun} + kKeptRuns;
    for (const MonkeyRun& run : runs) {
        MonkeyRunner::run(*service, *shell, run);
        if (HasFatalFailure())
            return;
    }
    std::fprintf(stderr, "monkey: %d links caught on their way to the desktop\n", links->caught);
}

} // namespace

#include "monkey_test.moc"
