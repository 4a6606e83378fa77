/*
 * Tests a persistent key-value store and how its file survives a killed process. Most tests write
 * through one UserDefaults object and open a second one on the same path, so what the second reads
 * must have come from disk. For the crash tests, runAndKill starts this binary again with an
 * environment variable naming the file; the child rewrites one record and reports each commit on
 * stdout until the parent kills it. expectWholeVersion then holds the version in the file against
 * the number of commits, so writer and checker must agree on record keys, payload size and fill
 * letter.
 */
#include "platform/TypedValueFile.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include <unistd.h>

using namespace nuvra::platform;

namespace {

// Each test gets a fresh temporary folder, deleted with the fixture. path() names the same file on
// every call, so a second UserDefaults finds what the first wrote.
class UserDefaultsTest : public testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("defaults.json")) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// What each typed reader yields for one stored value; nullopt = absent.
struct KindCase {
    const char* name;
    QVariant stored;
    std::optional<bool> asBool;
    std::optional<qlonglong> asInteger;
    std::optional<double> asDouble;
    std::optional<QString> asString;
    std::optional<QByteArray> asData;
    bool asArray;
    bool asDictionary;
    bool asDate;
};

// The 123 milliseconds matter: a file format that kept whole seconds would give back a different
// date after reloading.
const QDateTime kADate = QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC);

std::vector<KindCase> kindCases() {
    // Numbers are the one place where kinds overlap: 360 reads as integer 360 and as double 360.0,
    // and 2.75 reads as double 2.75 and as integer 2, the fraction cut off. Nothing else converts:
    // true is not the integer 1, and the string "1" is neither number nor bool.
    return {
        {"bool", QVariant(true), true, {}, {}, {}, {}, false, false, false},
        {"int", QVariant(360), {}, 360, 360.0, {}, {}, false, false, false},
        {"double", QVariant(2.75), {}, 2, 2.75, {}, {}, false, false, false},
        {"string",
         QVariant(QStringLiteral("relative")),
         {},
         {},
         {},
         QStringLiteral("relative"),
         {},
         false,
         false,
         false},
        {"numeric string", QVariant(QStringLiteral("1")), {}, {}, {}, QStringLiteral("1"), {}, false, false, false},
        {"data", QVariant(QByteArray("{\"a\":1}")), {}, {}, {}, {}, QByteArray("{\"a\":1}"), false, false, false},
        {"array", QVariant(QVariantList{1, "x"}), {}, {}, {}, {}, {}, true, false, false},
        {"dictionary", QVariant(QVariantMap{{"k", true}}), {}, {}, {}, {}, {}, false, true, false},
        {"date", QVariant(kADate), {}, {}, {}, {}, {}, false, false, true},
    };
}

void expectReads(const UserDefaults& defaults, const QString& key, const KindCase& c) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaults.boolValue(key), c.asBool);
    EXPECT_EQ(defaults.integerValue(key), c.asInteger);
    EXPECT_EQ(defaults.doubleValue(key), c.asDouble);
    EXPECT_EQ(defaults.stringValue(key), c.asString);
    EXPECT_EQ(defaults.dataValue(key), c.asData);
    EXPECT_EQ(defaults.arrayValue(key).has_value(), c.asArray);
    EXPECT_EQ(defaults.dictionaryValue(key).has_value(), c.asDictionary);
    EXPECT_EQ(defaults.dateValue(key).has_value(), c.asDate);
}

} // namespace

TEST_F(UserDefaultsTest, EachValueReadsOnlyAsItsOwnKindAlsoAfterReloading) {
    {
        // The block ends this object before the next one opens the file. Reading each value back
        // at once tells a failure in memory from one in saving or loading.
        UserDefaults defaults(path());
        for (const auto& c : kindCases()) {
            ASSERT_TRUE(defaults.setValue(QString::fromLatin1(c.name), c.stored)) << c.name;
            expectReads(defaults, QString::fromLatin1(c.name), c);
        }
    }
    UserDefaults reloaded(path());
    for (const auto& c : kindCases())
        expectReads(reloaded, QString::fromLatin1(c.name), c);
    EXPECT_EQ(reloaded.dateValue(QStringLiteral("date")), kADate);
    EXPECT_FALSE(reloaded.boolValue(QStringLiteral("never written")).has_value());
}

TEST_F(UserDefaultsTest, ValuesSurviveTheFileExactly) {
    const QVariantMap nested{{"accounts", QVariantList{QVariantMap{{"id", "42"}, {"current", true}, {"n", 7}},
                                                       QVariantMap{{"id", "43"}, {"current", false}}}},
                             {"lists", QVariantMap{{"42", QVariantList{}}}}};
    // The explicit length of 7 is needed because the first byte is zero, where a C string would
    // end.
    const QByteArray binary("\x00\xff\x10 end", 7);
    // 9223372036854775807 needs 63 bits, while a double holds 53, so passing through a JSON number
    // read as a double would round it to 9223372036854775808.
    const qlonglong big = std::numeric_limits<qlonglong>::max();
    {
        UserDefaults defaults(path());
        defaults.setValue(QStringLiteral("nested"), nested);
        defaults.setValue(QStringLiteral("binary"), binary);
        defaults.setValue(QStringLiteral("big"), big);
        defaults.setValue(QStringLiteral("empty"), QString(""));
        defaults.setValue(QStringLiteral("infinite"), INFINITY);
        // The sum is 0.30000000000000004 as a double; it comes back equal only if all 17
        // significant digits are kept.
        defaults.setValue(QStringLiteral("fraction"), 0.1 + 0.2);
    }
    UserDefaults reloaded(path());
    EXPECT_EQ(reloaded.dictionaryValue(QStringLiteral("nested")), nested);
    EXPECT_EQ(reloaded.dataValue(QStringLiteral("binary")), binary);
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("big")), big);
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("empty")), QString(""));
    EXPECT_EQ(reloaded.doubleValue(QStringLiteral("infinite")), INFINITY);
    EXPECT_EQ(reloaded.doubleValue(QStringLiteral("fraction")), 0.1 + 0.2);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsFillInWithoutOverwriting) {
    UserDefaults defaults(path());
    defaults.setValue(QStringLiteral("roundAvatar"), false);
    defaults.setValue(QStringLiteral("dateFormat"), 5); // of another kind than registered
    defaults.registerDefaults(
        {{"roundAvatar", true}, {"dateFormat", "relative"}, {"columnSize", 360}, {"textSize", 0}});

    EXPECT_EQ(defaults.boolValue(QStringLiteral("roundAvatar")), false);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("columnSize")), 360.0);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("textSize")), 0);
    // The stored 5 cannot be read as a string, so this reader falls through to the registered
    // "relative", while the integer reader still finds the 5. The fallback depends on the kind
    // asked for, not just on the key.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("dateFormat")), QStringLiteral("relative"));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("dateFormat")), 5);
    EXPECT_FALSE(defaults.contains(QStringLiteral("columnSize"))); // registration is not stored

    // Registrations are merged: only textSize changes, and columnSize still falls back to 360.0
    // further down once its stored value is removed.
    defaults.registerDefaults({{"textSize", 2}}); // a later registration replaces
    EXPECT_EQ(defaults.integerValue(QStringLiteral("textSize")), 2);

    defaults.setValue(QStringLiteral("columnSize"), 420.5);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("columnSize")), 420.5);
    defaults.remove(QStringLiteral("columnSize"));
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("columnSize")), 360.0);

    // The first object is still alive, so the stored false is found only because setValue had
    // already written it to the file.
    UserDefaults reloaded(path()); // registrations live in memory only
    EXPECT_FALSE(reloaded.doubleValue(QStringLiteral("columnSize")).has_value());
    EXPECT_EQ(reloaded.boolValue(QStringLiteral("roundAvatar")), false);
}

TEST_F(UserDefaultsTest, RemovingAndRefusingValues) {
    UserDefaults defaults(path());
    defaults.setValue(QStringLiteral("lastDataTrim"), 1700000000.5);
    EXPECT_TRUE(defaults.remove(QStringLiteral("lastDataTrim")));
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("lastDataTrim")).value_or(0), 0);
    defaults.setValue(QStringLiteral("k"), QStringLiteral("kept"));
    // A refused value leaves the old one in place. The check also looks inside containers, as the
    // list holding a QPoint is turned down too.
    EXPECT_FALSE(defaults.setValue(QStringLiteral("k"), QPoint(1, 2)));
    EXPECT_FALSE(defaults.setValue(QStringLiteral("k"), QVariantList{QPoint(1, 2)}));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("k")), QStringLiteral("kept"));
    EXPECT_TRUE(defaults.setValue(QStringLiteral("k"), QVariant())); // invalid removes
    EXPECT_FALSE(defaults.contains(QStringLiteral("k")));
}

// Every save syncs the file to disk, and windows save their state again on every launch: a value
// set to what it already holds writes nothing, while a value of another kind that compares equal
// (true and 1) is written.
TEST_F(UserDefaultsTest, SettingTheValueAlreadyHeldWritesNothing) {
    UserDefaults defaults(path());
    const QVariantList sessions{QVariantMap{{QStringLiteral("type"), QStringLiteral("main")}}};
    ASSERT_TRUE(defaults.setValue(QStringLiteral("sessions"), sessions));
    ASSERT_TRUE(defaults.setValue(QStringLiteral("flag"), true));
    // With the file deleted behind the object's back, any later write shows as the file appearing
    // again.
    ASSERT_TRUE(QFile::remove(path()));

    EXPECT_TRUE(defaults.setValue(QStringLiteral("sessions"), sessions));
    EXPECT_TRUE(defaults.setValue(QStringLiteral("flag"), true));
    EXPECT_FALSE(QFile::exists(path()));

    EXPECT_TRUE(defaults.setValue(QStringLiteral("flag"), 1));
    ASSERT_TRUE(QFile::exists(path()));
    const UserDefaults reloaded(path());
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("flag")), 1);
    EXPECT_FALSE(reloaded.boolValue(QStringLiteral("flag")).has_value());
    // Writing flag brought back sessions as well: the save puts out all values held in memory, not
    // just the changed key.
    EXPECT_EQ(reloaded.arrayValue(QStringLiteral("sessions")), sessions);
}

// What a person writes by hand reads as well as what the application writes; a file that reads
// as neither is kept aside, never written over.
TEST_F(UserDefaultsTest, PlainJsonReadsAndAnUnreadableFileIsKeptAside) {
    const auto write = [this](const QByteArray& text) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };

    write(R"({"serviceRoot": "http://127.0.0.1:8787", "textSize": 3, "scale": 1.5, "roundAvatar": false,
              "columns": ["home", 2], "window": {"width": 800}, "nothing": null})");
    {
        UserDefaults defaults(path());
        EXPECT_EQ(defaults.stringValue(QStringLiteral("serviceRoot")), QStringLiteral("http://127.0.0.1:8787"));
        EXPECT_EQ(defaults.integerValue(QStringLiteral("textSize")), 3);
        EXPECT_EQ(defaults.doubleValue(QStringLiteral("scale")), 1.5);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("roundAvatar")), false);
        EXPECT_EQ(defaults.arrayValue(QStringLiteral("columns")), (QVariantList{QStringLiteral("home"), 2LL}));
        EXPECT_EQ(defaults.dictionaryValue(QStringLiteral("window")), (QVariantMap{{QStringLiteral("width"), 800LL}}));
        EXPECT_FALSE(defaults.contains(QStringLiteral("nothing")));
        // Writing keeps the person's values, now in the typed form.
        ASSERT_TRUE(defaults.setValue(QStringLiteral("added"), true));
    }
    {
        UserDefaults reloaded(path());
        EXPECT_EQ(reloaded.stringValue(QStringLiteral("serviceRoot")), QStringLiteral("http://127.0.0.1:8787"));
        EXPECT_EQ(reloaded.boolValue(QStringLiteral("added")), true);
    }

    const QByteArray broken = R"({"serviceRoot": "http://127.0.0.1:8787", )";
    write(broken);
    UserDefaults defaults(path());
    // Nothing is salvaged from a broken file: even its complete first pair reads as absent, yet
    // the store still accepts writes.
    EXPECT_FALSE(defaults.stringValue(QStringLiteral("serviceRoot")).has_value());
    ASSERT_TRUE(defaults.setValue(QStringLiteral("c"), 3));
    EXPECT_EQ(UserDefaults(path()).integerValue(QStringLiteral("c")), 3);
    const QStringList aside = QDir(dir_.path()).entryList({QStringLiteral("defaults.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir_.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
}

TEST(UserDefaultsSuites, SuitesAreSeparateFilesInTheConfigFolder) {
    auto& standard = UserDefaults::standard();
    auto& group = UserDefaults::suite(QStringLiteral("group.it.orbeck.ios.nuvra"));
    auto& marker = UserDefaults::suite(QStringLiteral("it.orbeck.ios.nuvra.marker"));
    // The same name gives the same object. Two objects on one file would each hold their own
    // values and could overwrite each other's saves.
    EXPECT_EQ(&group, &UserDefaults::suite(QStringLiteral("group.it.orbeck.ios.nuvra")));

    standard.setValue(QStringLiteral("shared-key"), QStringLiteral("standard"));
    group.setValue(QStringLiteral("shared-key"), QStringLiteral("group"));
    EXPECT_FALSE(marker.stringValue(QStringLiteral("shared-key")).has_value());
    EXPECT_EQ(standard.stringValue(QStringLiteral("shared-key")), QStringLiteral("standard"));
    EXPECT_EQ(group.stringValue(QStringLiteral("shared-key")), QStringLiteral("group"));
    standard.registerDefaults({{"registered-here", 1}});
    EXPECT_FALSE(group.integerValue(QStringLiteral("registered-here")).has_value());

    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty()) {
        EXPECT_TRUE(standard.filePath().startsWith(config));
        EXPECT_TRUE(group.filePath().startsWith(config));
    }
    EXPECT_NE(standard.filePath(), group.filePath());
    EXPECT_NE(group.filePath(), marker.filePath());

    // A suite name never escapes the suites folder.
    for (const char* name : {"../../evil", "/etc/passwd", "..", ".hidden", "a/b", ""}) {
        const QString file = UserDefaults::fileNameForSuite(QString::fromUtf8(name));
        EXPECT_FALSE(file.contains(QLatin1Char('/'))) << name;
        EXPECT_FALSE(file.startsWith(QLatin1Char('.'))) << name;
    }
    // If a slash became %2F while a percent sign stayed as it is, both names would end up as a%2Fb
    // and two suites would share one file.
    EXPECT_NE(UserDefaults::fileNameForSuite(QStringLiteral("a/b")),
              UserDefaults::fileNameForSuite(QStringLiteral("a%2Fb")));
}

// --- Crash safety -------------------------------------------------------------------------
// The parent re-runs this test binary as a child that rewrites one suite forever, kills it
// with SIGKILL at various moments, and checks the file is always a whole version.

namespace {
const char* const kWriterEnv = "NUVRA_TEST_CRASH_WRITER_FILE";
// At 3145728 bytes per record, a write gives the kill a window to land in. Writer and checker
// share this size, so a shortened payload is noticed.
constexpr int kPayloadSize = 3 * 1024 * 1024;

// Version 0 gives 'a', 25 gives 'z' and 26 gives 'a' again. Neighbouring versions differ, so a mix
// of two successive writes cannot match.
char fillFor(qlonglong version) {
    return static_cast<char>('a' + version % 26);
}
} // namespace

TEST(UserDefaultsCrashWriter, WritesUntilKilled) {
    const QString file = qEnvironmentVariable(kWriterEnv);
    if (file.isEmpty())
        GTEST_SKIP() << "helper process of the crash test";
    UserDefaults defaults(file);
    for (qlonglong version = 0;; ++version) {
        const QVariantMap record{{"version", version}, {"payload", QByteArray(kPayloadSize, fillFor(version))}};
        if (!defaults.setValue(QStringLiteral("record"), record))
            std::abort();
        // The line goes out only after setValue returned true, so the parent never counts an
        // unsaved version. Without the flush, stdout as a pipe would hold the lines back in its
        // buffer.
        std::printf("committed %lld\n", version);
        std::fflush(stdout);
    }
}

namespace {

// The dot after json keeps suite.json itself out of the match, because the caller deletes whatever
// is returned here.
QStringList leftoverTemporaries(const QDir& dir) {
    return dir.entryList({QStringLiteral("suite.json.*")}, QDir::Files);
}

// True while the process holds open a file in folder other than the suite itself: the
// temporary file of a write (unnamed O_TMPFILE or named), seen through /proc.
bool writingInto(qint64 pid, const QString& folder, const QString& finalFile) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed because links under fd may lead to pipes, sockets or deleted files,
    // which QDir otherwise leaves out as broken.
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        // readlink writes no terminating zero, so its returned length is used below. A descriptor
        // closed since the listing gives -1 and is skipped.
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const QString path = QFile::decodeName(QByteArray(target, static_cast<int>(length)));
        // The added slash keeps a sibling folder such as /tmp/ab from matching /tmp/a. The suite
        // file itself is excluded, since having it open does not mean a write.
        if (path.startsWith(folder + QLatin1Char('/')) && path != finalFile)
            return true;
    }
    return false;
}

// Runs the writer child until it has committed once, then kills it: right after a commit,
// or (midWrite) as soon as it has the temporary file of the next write open. Returns the number
// of commits the child reported and whether the kill caught a write in progress.
std::pair<int, bool> runAndKill(const QString& file, bool midWrite) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWriterEnv), file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=UserDefaultsCrashWriter.*")});
    if (!child.waitForStarted())
        return {0, false};
    int commits = 0;
    while (commits < 1 && child.waitForReadyRead(30000))
        while (child.canReadLine())
            commits += child.readLine().startsWith("committed") ? 1 : 0;
    const QDir dir = QFileInfo(file).dir();
    bool caught = false;
    if (midWrite) {
        QDeadlineTimer bound(30000);
        // Polls without sleeping because the temporary file may be open only briefly. At the bound
        // caught stays false, and the kill still follows.
        while (!(caught = writingInto(child.processId(), dir.absolutePath(), file)) && !bound.hasExpired()) {}
    }
    child.kill(); // SIGKILL
    child.waitForFinished(30000);
    // Lines sent before the kill may still be unread. They must be counted, because the count sets
    // the lowest version the file may hold. A line without its newline is left out.
    while (child.canReadLine())
        commits += child.readLine().startsWith("committed") ? 1 : 0;
    const auto leftovers = leftoverTemporaries(dir);
    for (const auto& leftover : leftovers)
        QFile::remove(dir.filePath(leftover));
    return {commits, caught};
}

void expectWholeVersion(const QString& file, int commits) {
    const auto contents = TypedValueFile(file).load();
    ASSERT_EQ(contents.status, TypedValueFile::Status::Loaded);
    const QVariantMap record = contents.values.value(QStringLiteral("record")).toMap();
    const qlonglong version = record.value(QStringLiteral("version")).toLongLong();
    // With 3 commits reported the versions were 0, 1 and 2, so the file must hold at least 2. It
    // may hold 3 if the kill fell between the save and its line on stdout.
    EXPECT_GE(version, commits - 1); // nothing reported as committed was lost
    EXPECT_EQ(record.value(QStringLiteral("payload")).toByteArray(), QByteArray(kPayloadSize, fillFor(version)));
}

} // namespace

TEST(UserDefaultsCrash, AKillMidWriteLeavesTheOldOrTheNewFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("suite.json"));
    int interrupted = 0;
    // At least 4 and at most 12 rounds run; after the fourth, the loop ends once two kills have
    // landed inside a write. Odd rounds aim for that, so if rounds 1 and 3 both succeed, it stops
    // after 4.
    for (int round = 0; round < 12 && (round < 4 || interrupted < 2); ++round) {
        SCOPED_TRACE(round);
        const auto [commits, caughtMidWrite] = runAndKill(file, round % 2 == 1);
        ASSERT_GE(commits, 1);
        interrupted += caughtMidWrite ? 1 : 0;
        expectWholeVersion(file, commits);
    }
    EXPECT_GE(interrupted, 2) << "no kill landed inside a write";
}
