/*
 * Checks how reading-position markers move between a machine's cloud store and its local marker
 * suite through TweetMarkerUpdater. Each test builds updaters over a Machine's stores, writes with
 * mark or puts a marker straight into the cloud, then calls sync or waits for a change
 * notification. Adopted ids collect in one list shared by all updaters of a test, so an empty list
 * means nobody adopted anything. Time comes from a manual clock, which lets timestamps be compared
 * exactly.
 */
#include "platform/CloudKeyValueStore.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"
#include "timelines/TweetMarkerUpdater.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace nuvra::timelines;

namespace {

// One machine: its copy of the shared file, its marker suite and its settings.
struct Machine {
    // The file names are built from the parameter, not the member of the same name, which is
    // declared last and not yet initialized here. Two machines can share a directory because the
    // name prefixes each file.
    Machine(const QTemporaryDir& dir, const QString& name, nuvra::platform::NotificationCenter& center)
        : cloud(dir.filePath(name + QStringLiteral("-cloud.json")), &center),
          local(dir.filePath(name + QStringLiteral("-markers.json"))),
          settings(dir.filePath(name + QStringLiteral("-settings.json"))),
          name(name) {
        settings.registerDefaults({{QString(nuvra::platform::SettingsKeys::kSyncReadingPosition), true}});
    }
    // Hands out pointers into this Machine, so it must outlive each updater made from them and
    // must not be moved meanwhile.
    MarkerStores stores(nuvra::platform::NotificationCenter& center) {
        return {&cloud, &local, &settings, &center, name};
    }

    nuvra::platform::CloudKeyValueStore cloud;
    nuvra::platform::UserDefaults local;
    nuvra::platform::UserDefaults settings;
    QString name;
};

class Markers : public ::testing::Test {
protected:
    // The callback captures the fixture, so tests keep the returned updater as a local, which is
    // destroyed before the fixture's members.
    std::unique_ptr<TweetMarkerUpdater> updater(Machine& machine,
                                                const QString& collection = QStringLiteral("timeline"),
                                                const QString& account = QStringLiteral("42")) {
        auto made = std::make_unique<TweetMarkerUpdater>(collection, account, machine.stores(center_));
        made->onUpdatedMarker = [this](const QString& id) { adopted_.append(id); };
        return made;
    }
    // Writes a marker straight into a machine's cloud store, as another machine's sync would.
    void putRemote(Machine& machine, const QString& key, const QString& id, double timestamp) {
        // A failed assertion here leaves only this helper, not the calling test. The local suite
        // stays untouched, so the marker still has to be adopted.
        ASSERT_TRUE(machine.cloud.setValue(key, Marker{id, timestamp, QStringLiteral("elsewhere")}.encoded()));
    }

    // Declaration order matters: the directory, center and clock must exist before here_ is built
    // on them, and are destroyed after it.
    QTemporaryDir dir_;
    nuvra::platform::NotificationCenter center_;
    nuvra::platform::ManualScheduler clock_;
    nuvra::platform::ScopedScheduler installed_{clock_};
    Machine here_{dir_, QStringLiteral("here"), center_};
    QStringList adopted_;
};

TEST_F(Markers, MarkWritesTheRecordToBothStores) {
    auto marker = updater(here_);
    EXPECT_EQ(marker->markerId(), QStringLiteral("42-timeline"));
    marker->mark(QStringLiteral("123"));
    // A missing marker becomes empty bytes and then an empty object, so the checks below fail
    // instead of dereferencing nothing.
    const QByteArray bytes = here_.cloud.dataValue(QStringLiteral("42-timeline")).value_or(QByteArray());
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(json.value(QLatin1String("id")), QJsonValue(QStringLiteral("123")));
    EXPECT_TRUE(json.value(QLatin1String("timestamp")).isDouble());
    EXPECT_DOUBLE_EQ(json.value(QLatin1String("timestamp")).toDouble(), Marker::referenceSeconds(clock_.now()));
    EXPECT_EQ(json.value(QLatin1String("source")).toString(), QStringLiteral("here"));
    EXPECT_EQ(here_.local.dataValue(QStringLiteral("42-timeline")), bytes);

    // Right after its own mark, this machine is in sync.
    marker->sync();
    EXPECT_TRUE(adopted_.isEmpty());
}

TEST_F(Markers, NothingHappensWithTheSettingOff) {
    auto marker = updater(here_);
    // Switched off after the updater was built, so the updater has to look at the setting when it
    // acts, not only at construction.
    ASSERT_TRUE(here_.settings.setValue(QString(nuvra::platform::SettingsKeys::kSyncReadingPosition), false));
    marker->mark(QStringLiteral("123"));
    EXPECT_FALSE(here_.cloud.dataValue(QStringLiteral("42-timeline")).has_value());
    putRemote(here_, QStringLiteral("42-timeline"), QStringLiteral("9"), 100);
    marker->sync();
    EXPECT_TRUE(adopted_.isEmpty());
    EXPECT_FALSE(marker->localMarker().has_value());
}

// Only a strictly later shared marker is adopted; the status ids are not compared.
TEST_F(Markers, LaterRemoteMarkerIsAdoptedEarlierOrEqualIsNot) {
    auto marker = updater(here_);
    const QString key = QStringLiteral("42-timeline");

    putRemote(here_, key, QStringLiteral("500"), 1000);
    marker->sync(); // no local marker yet: any shared one is taken
    EXPECT_EQ(adopted_, QStringList{QStringLiteral("500")});
    EXPECT_EQ(marker->localMarker()->id, QStringLiteral("500"));

    struct Case {
        double timestamp;
        bool adopted;
    };
    // Against a local 1000, an equal 1000 and an earlier 999 are refused, then 1001 is taken
    // although id 400 is below 500. The accepted case comes last because it moves the local
    // timestamp.
    const Case cases[] = {{1000, false}, {999, false}, {1001, true}};
    double local = 1000;
    for (const Case& c : cases) {
        adopted_.clear();
        putRemote(here_, key, QStringLiteral("400"), c.timestamp); // an older status, set later or not
        marker->sync();
        EXPECT_EQ(!adopted_.isEmpty(), c.adopted) << c.timestamp;
        if (c.adopted)
            local = c.timestamp;
        // A refused marker must also leave the stored timestamp as it was, not just skip the
        // callback.
        EXPECT_DOUBLE_EQ(marker->localMarker()->timestamp, local);
    }

    // Bytes that do not decode count as no marker.
    adopted_.clear();
    // This is valid JSON with the wrong types: a number for the id and a string for the timestamp.
    ASSERT_TRUE(here_.cloud.setValue(key, QByteArray("{\"id\": 5, \"timestamp\": \"x\"}")));
    marker->sync();
    EXPECT_TRUE(adopted_.isEmpty());
}

// Two machines, each with its own copy of the shared file: a sync tool carries one machine's file
// to the other, whose store announces the outside change.
TEST_F(Markers, ExternalChangeFromAnotherMachineIsAdopted) {
    Machine there(dir_, QStringLiteral("there"), center_);
    auto writer = updater(there);
    auto reader = updater(here_);
    auto otherTimeline = updater(here_, QStringLiteral("mentions"));

    clock_.advance(std::chrono::seconds(5));
    writer->mark(QStringLiteral("777"));
    // QFile::copy refuses to overwrite an existing file. The result is not checked because there
    // may be nothing to remove yet.
    QFile::remove(here_.cloud.filePath());
    ASSERT_TRUE(QFile::copy(there.cloud.filePath(), here_.cloud.filePath()));
    ASSERT_TRUE(here_.cloud.synchronize());
    // The change may arrive through the event loop, so events are pumped until something is
    // adopted or five seconds pass; a timeout then fails the comparison below.
    QDeadlineTimer deadline(5000);
    while (adopted_.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    EXPECT_EQ(adopted_, QStringList{QStringLiteral("777")}) << "only the updater of the changed key";
    EXPECT_EQ(reader->localMarker()->source, QStringLiteral("there"));
    EXPECT_FALSE(otherTimeline->localMarker().has_value());

    // A change notification for another key does nothing.
    adopted_.clear();
    // The sender is the same store as before, so only the changed key can make the updaters ignore
    // it.
    center_.post(nuvra::platform::CloudKeyValueStore::kDidChangeExternallyNotification, &here_.cloud,
                 {{nuvra::platform::CloudKeyValueStore::kChangedKeysKey, QStringList{QStringLiteral("42-list-1")}}});
    EXPECT_TRUE(adopted_.isEmpty());
}

TEST_F(Markers, TwoAccountsOnOneListKeepSeparateMarkers) {
    auto first = updater(here_, QStringLiteral("list-7"), QStringLiteral("1"));
    auto second = updater(here_, QStringLiteral("list-7"), QStringLiteral("2"));
    EXPECT_EQ(first->markerId(), QStringLiteral("1-list-7"));
    EXPECT_EQ(second->markerId(), QStringLiteral("2-list-7"));
    first->mark(QStringLiteral("10"));
    // Both updaters use the same machine's stores, so only the account prefix in the key keeps the
    // first one's mark out of these reads.
    EXPECT_FALSE(second->localMarker().has_value());
    EXPECT_FALSE(second->remoteMarker().has_value());
}

} // namespace
