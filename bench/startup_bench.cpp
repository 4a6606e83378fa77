// The application's cold start beside two floors, side by side in one run on the offscreen
// platform. Each round starts three new processes in turn and times each from its start until it
// reports its first painted frame:
//  - a bare Qt program that shows one QMainWindow with a label (bench/startup/BareQtWindow.cpp);
//  - the floor of the application's own start (bench/startup/FloorProgram.cpp): a Qt program that
//    reads the first screen of the same stored home timeline with raw SQLite, lays its texts out in
//    the application's fonts at the column's width and paints them in a window of the same size;
//  - the application (`Nuvra` with the tests' keychain, bench/startup/AppWithTestKeychain.cpp), with a prepared home: a signed-in account whose home timeline
//    holds 10,000 statuses, as a returning user has it: the application has been started on it
//    once, so the account's tokens are in the keychain (the tests' in-memory one, kept in a file
//    of the home between processes), its sidebar's rows are stored and its window is saved; the
//    first frame is the one that paints a row of the home column (NUVRA_QUIT_AFTER_FIRST_PAINT).
// The home folder is restored from a copy before every start, so every start finds the same
// files (which the system keeps cached: a new process, not a cold disk). Requests go to a closed
// loopback port. Goals: the application within 1.3x the floor program (counter "ratio", medians),
// and within 2x the bare program ("app_to_bare"). The load average is printed at the start and
// the end of the rounds: ratios of alternated runs hold up under load far better than times do.
//
// Three sets of rounds, the order of the three programs turning each round (a fixed order gave one
// program the machine's state after another's every time: 1.20 and 1.60 in two runs of one build):
//  - back to back, the starts seconds apart, as a developer restarts the program,
//    NUVRA_STARTUP_ROUNDS rounds (30 by default, ten with each program first; under a load of 60
//    on the other cores, runs of 12 rotated rounds of one build gave ratios 0.1 to 0.2 apart, as far
//    apart as the 15 fixed-order rounds did on a quiet machine);
//  - after a pause, as a user's first start of the day: before each start the machine is left
//    idle for NUVRA_STARTUP_PAUSE_S seconds (30 by default), NUVRA_STARTUP_PAUSED_ROUNDS rounds
//    (4 by default, 0 leaves the set out). The floor slows after a pause as well, by as much as
//    the application, and by an amount that varies from trial to trial: the goal is read as the
//    application over the floor in the same rounds ("ratio", goal 1.3); counter
//    "after_pause_to_back_to_back" holds its application against the first set's;
//  - on one core: back to back, each program bound to the first core the bench may use, as many
//    rounds as back to back.
// Each set gives the ratio of the medians ("ratio") and the median of each round's own ratio
// ("round_ratio_median"), which a slow phase of the machine moves less.
#include "model/StoreConfiguration.h"
#include "platform/UserDefaults.h"
#include "settings/StoreClasses.h"
#include "settings/MuteFilters.h"
#include "store/Realm.h"
#include "support/StoredHomeTimeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <thread>

using namespace nuvra::settings;

using namespace nuvra;

static const bool kQuiet = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("nuvra.model.info=false\nnuvra.timelines.debug=false"));
    return true;
}();

namespace {

constexpr int kStatuses = 10000;
const QString kAccount = QStringLiteral("1001");
const QString kKeychainFile = QStringLiteral("bench-keychain.json");
const QStringList kFolders = {QStringLiteral("config"), QStringLiteral("data"), QStringLiteral("cache"),
                              QStringLiteral("runtime")};

bool copyFolder(const QString& from, const QString& to) {
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The application's program: this build's, or another build's that NUVRA_STARTUP_APP names (a copy
// of `nuvra_with_test_keychain` with its `plugins` folder beside it), to hold builds side by side.
QString applicationPath() {
    const QString other = qEnvironmentVariable("NUVRA_STARTUP_APP");
    return other.isEmpty() ? QStringLiteral(NUVRA_APP_PATH) : other;
}

// Runs in a started program before it executes (a QProcess child modifier); none when empty.
using ChildSetup = std::function<void()>;

double timeToFirstPaint(const QString& program, const QProcessEnvironment& env, QString* failure,
                        const ChildSetup& setup = {});

// A returning user's store has no log to replay at the start: the application's quit, the last
// connection to close, copied it into the file. Here this process's connection, which wrote the
// statuses, outlives the application's first launch, so the log stays behind; it is emptied the
// same way before the home is kept.
bool emptyStoreLog(const QString& path) {
    sqlite3* db = nullptr;
    int logFrames = -1, copied = -1;
    // The connection learns that the file keeps a log from its first read.
    const bool ok =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied) == SQLITE_OK;
    sqlite3_close(db);
    return ok && logFrames == copied && QFileInfo(path + QStringLiteral("-wal")).size() == 0;
}

// A home folder for the application, made once: the store and the settings of a signed-in reader,
// and a copy of both to restore before each start.
class PreparedHome {
public:
    PreparedHome() {
        for (const QString& folder : kFolders)
            QDir(home_.path()).mkpath(folder);
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // This process resolves the same folders the application will.
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("runtime")).toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("Nuvra"));
        QCoreApplication::setApplicationName(QStringLiteral("Nuvra"));

        store::Realm::setDefaultConfiguration(
            model::StoreConfiguration::make(store::Configuration::defaultPath(), applicationStoreClasses()));
        {
            const store::RealmRef realm = store::Realm::openDefault();
            if (!realm)
                return;
            // Pictures from a closed port: they fail at once, as they would offline.
            const model::Account account = storeSignedInAccount(*realm, kAccount, kStatuses, [](int n) {
                return QStringLiteral("http://127.0.0.1:9/picture%1.png").arg(n % 40);
            });
            if (account.isNull() || account.columns().count() != 4)
                return;
        }
        const QString defaultsPath =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/defaults.json");
        nuvra::platform::UserDefaults defaults(defaultsPath);
        if (!defaults.setValue(QStringLiteral("currentAccount"), kAccount))
            return;
        // The launch of every day is not the first: the first moves the tokens into the keychain
        // and stores what the window saves.
        QString failure;
        if (timeToFirstPaint(applicationPath(), environment(), &failure) < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            return;
        }
        if (!emptyStoreLog(store::Configuration::defaultPath())) {
            std::fprintf(stderr, "the store's log could not be emptied\n");
            return;
        }
        for (const QString& folder : kFolders)
            if (!copyFolder(path(folder), saved_.filePath(folder)))
                return;
        ready_ = true;
    }

    bool ready() const { return ready_; }

    bool restore() const {
        for (const QString& folder : kFolders) {
            QDir(path(folder)).removeRecursively();
            if (!copyFolder(saved_.filePath(folder), path(folder)))
                return false;
        }
        return QFile::setPermissions(path(QStringLiteral("runtime")),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("NUVRA_KEYCHAIN_BACKEND"), QStringLiteral("memory"));
        env.insert(QStringLiteral("NUVRA_KEYCHAIN_FILE"), QDir(path(QStringLiteral("data"))).filePath(kKeychainFile));
        env.insert(QStringLiteral("NUVRA_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("NUVRA_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        return env;
    }

private:
    QString path(const QString& folder) const { return QDir(home_.path()).filePath(folder); }

    QTemporaryDir home_;
    QTemporaryDir saved_;
    bool ready_ = false;
};

// Starts the program and waits for its "first-paint" line; the milliseconds from the start, or a
// negative number when it did not come. The program is left to quit on its own before returning.
double timeToFirstPaint(const QString& program, const QProcessEnvironment& env, QString* failure,
                        const ChildSetup& setup) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (setup)
        process.setChildProcessModifier(setup);
    // With NUVRA_STARTUP_TRACE set, the application's trace of its steps goes to this standard error.
    process.setProcessChannelMode(qEnvironmentVariableIsSet("NUVRA_STARTUP_TRACE") ? QProcess::ForwardedErrorChannel
                                                                                   : QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray out;
    double ms = -1;
    while (timer.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        if (out.contains("first-paint\n")) {
            ms = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (ms < 0) {
        out += process.readAllStandardOutput();
        *failure = QStringLiteral("%1 painted nothing: %2 %3")
                       .arg(program, QString::fromLocal8Bit(out),
                            QString::fromLocal8Bit(process.readAllStandardError().right(2000)));
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The one-minute load average, or -1 when it cannot be read.
double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok ? load : -1;
}

int environmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

// Binds the calling process to the first core this one may run on; none when that cannot be read.
ChildSetup bindToOneCore() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return {};
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        return [cpu] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
        };
    }
    return {};
}

struct Medians {
    double app = 0, floor = 0, bare = 0;
};

enum class Rounds { BackToBack, AfterPause, OneCore };

// The back-to-back medians of this run, for the other sets to be held against.
std::optional<Medians> backToBack;

void runRounds(benchmark::State& state, Rounds rounds) {
    static PreparedHome home;
    if (!home.ready()) {
        state.SkipWithError("the home folder could not be prepared");
        return;
    }
    const QProcessEnvironment env = home.environment();
    const ChildSetup setup = rounds == Rounds::OneCore ? bindToOneCore() : ChildSetup();
    if (rounds == Rounds::OneCore && !setup) {
        state.SkipWithError("the cores this bench may use could not be read");
        return;
    }
    const auto pause =
        std::chrono::seconds(rounds == Rounds::AfterPause ? environmentNumber("NUVRA_STARTUP_PAUSE_S", 30) : 0);
    const double loadBefore = loadAverage();
    std::fprintf(stderr, "load average before the rounds: %.2f\n", loadBefore);
    std::vector<double> app, floor, bare;
    enum Program { Bare, Floor, App };
    const std::array<QString, 3> paths = {QStringLiteral(BARE_QT_WINDOW_PATH), QStringLiteral(FLOOR_PROGRAM_PATH),
                                          applicationPath()};
    // Restores the home, leaves the machine idle for the pause, starts the program and times it to
    // its first painted frame.
    const auto start = [&](Program program, QString* failure) {
        if (!home.restore())
            return -1.0;
        std::this_thread::sleep_for(pause);
        return timeToFirstPaint(paths[program], env, failure, setup);
    };
    int round = 0;
    for (auto _ : state) {
        // Each program comes first in turn.
        std::array<Program, 3> order = {Bare, Floor, App};
        std::rotate(order.begin(), order.begin() + round % 3, order.end());
        ++round;
        QString failure;
        std::array<double, 3> ms = {-1, -1, -1};
        bool failed = false;
        for (const Program program : order) {
            ms[program] = start(program, &failure);
            if (ms[program] < 0) {
                failed = true;
                break;
            }
        }
        if (failed) {
            static std::string message;
            message = failure.isEmpty() ? std::string("the home folder could not be restored") : failure.toStdString();
            state.SkipWithError(message.c_str());
            break;
        }
        bare.push_back(ms[Bare]);
        floor.push_back(ms[Floor]);
        app.push_back(ms[App]);
        state.SetIterationTime(ms[App] / 1000.0);
    }
    const double loadAfter = loadAverage();
    std::fprintf(stderr, "load average after the rounds: %.2f\n", loadAfter);
    if (app.empty())
        return;
    const Medians medians{median(app), median(floor), median(bare)};
    std::vector<double> roundRatios;
    for (size_t i = 0; i < app.size(); ++i)
        roundRatios.push_back(app[i] / floor[i]);
    const double roundRatio = median(roundRatios);
    state.counters["app_median_ms"] = medians.app;
    state.counters["app_max_ms"] = *std::max_element(app.begin(), app.end());
    state.counters["floor_median_ms"] = medians.floor;
    state.counters["bare_median_ms"] = medians.bare;
    state.counters["ratio"] = medians.app / medians.floor;
    state.counters["round_ratio_median"] = roundRatio;
    state.counters["rounds"] = double(app.size());
    state.counters["goal"] = rounds == Rounds::OneCore ? 1.6 : 1.3;
    state.counters["app_to_bare"] = medians.app / medians.bare;
    state.counters["floor_to_bare"] = medians.floor / medians.bare;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAfter;
    state.counters["statuses"] = kStatuses;
    const char* name = rounds == Rounds::BackToBack   ? "back to back"
                       : rounds == Rounds::AfterPause ? "after a pause"
                                                      : "on one core";
    std::fprintf(stderr,
                 "%s, %zu rounds: application %.1f ms, floor %.1f ms, bare %.1f ms; app/floor %.2f (rounds' median "
                 "%.2f, goal %.1f), app/bare %.2f",
                 name, app.size(), medians.app, medians.floor, medians.bare, medians.app / medians.floor, roundRatio,
                 rounds == Rounds::OneCore ? 1.6 : 1.3, medians.app / medians.bare);
    if (rounds == Rounds::BackToBack) {
        backToBack = medians;
    } else if (backToBack) {
        const double toBackToBack = medians.app / backToBack->app;
        state.counters[rounds == Rounds::AfterPause ? "after_pause_to_back_to_back" : "one_core_to_back_to_back"] =
            toBackToBack;
        std::fprintf(stderr, ", app/app back to back %.2f", toBackToBack);
    }
    if (rounds == Rounds::AfterPause)
        state.counters["pause_s"] = double(pause.count());
    std::fputc('\n', stderr);
}

const int kBackToBackRounds = environmentNumber("NUVRA_STARTUP_ROUNDS", 30);

void BM_ColdStartBesideFloors(benchmark::State& state) {
    runRounds(state, Rounds::BackToBack);
}
BENCHMARK(BM_ColdStartBesideFloors)->UseManualTime()->Iterations(kBackToBackRounds)->Unit(benchmark::kMillisecond);

// A round after a pause lasts three pauses: their number is the environment's.
[[maybe_unused]] const bool kRegisteredAfterPause = [] {
    const int rounds = environmentNumber("NUVRA_STARTUP_PAUSED_ROUNDS", 4);
    if (rounds > 0)
        benchmark::RegisterBenchmark("BM_StartAfterPauseBesideFloors",
                                     [](benchmark::State& state) { runRounds(state, Rounds::AfterPause); })
            ->UseManualTime()
            ->Iterations(rounds)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

void BM_ColdStartOnOneCoreBesideFloors(benchmark::State& state) {
    runRounds(state, Rounds::OneCore);
}
BENCHMARK(BM_ColdStartOnOneCoreBesideFloors)
    ->UseManualTime()
    ->Iterations(kBackToBackRounds)
    ->Unit(benchmark::kMillisecond);

} // namespace
