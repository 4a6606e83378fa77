#include "support/EventLoopWaits.h"

#include "platform/CloudKeyValueStore.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/TypedValueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nuvra::platform;

namespace {

// Records the external-change announcements of one store.
class Announcements {
public:
    Announcements(NotificationCenter& center, const CloudKeyValueStore& store)
        : token_(center.addObserver(
              CloudKeyValueStore::kDidChangeExternallyNotification, &store, [this](const Notification& n) {
                  onMain_ = onMain_ && isMainThread();
                  changes_.append(n.userInfo.value(CloudKeyValueStore::kChangedKeysKey).toStringList());
              })) {}
    QList<QStringList> changes() const { return changes_; }
    bool allOnMain() const { return onMain_; }

private:
    QList<QStringList> changes_;
    bool onMain_ = true;
    NotificationToken token_;
};

class CloudKeyValueStoreTest : public testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("sync/cloud.json")); }
    // Another machine's writer: rewrites the file as a sync tool would deliver it.
    void writeFromElsewhere(const QVariantMap& values) { ASSERT_TRUE(TypedValueFile(path()).save(values)); }

    QTemporaryDir dir_;
    NotificationCenter center_;
};

} // namespace

TEST_F(CloudKeyValueStoreTest, OwnWritesPersistAndAnnounceNothing) {
    CloudKeyValueStore store(path(), &center_);
    Announcements announced(center_, store);
    ASSERT_TRUE(store.setValue(QStringLiteral("42-timeline"), QByteArray(R"({"id":"123"})")));
    ASSERT_TRUE(store.setValue(QStringLiteral("name"), QStringLiteral("text")));
    EXPECT_EQ(store.dataValue(QStringLiteral("42-timeline")), QByteArray(R"({"id":"123"})"));
    EXPECT_FALSE(store.stringValue(QStringLiteral("42-timeline")).has_value()); // kinds are kept
    EXPECT_FALSE(store.dataValue(QStringLiteral("missing")).has_value());

    // Nothing must be announced of them: an outside write after them is, and it names its own key alone.
    writeFromElsewhere(
        {{"42-timeline", QByteArray(R"({"id":"123"})")}, {"name", QStringLiteral("text")}, {"theirs", 1}});
    ASSERT_TRUE(waitFor([&] { return !announced.changes().isEmpty(); }));
    EXPECT_EQ(announced.changes(), QList<QStringList>{QStringList{"theirs"}});

    CloudKeyValueStore reopened(path(), &center_);
    EXPECT_EQ(reopened.dataValue(QStringLiteral("42-timeline")), QByteArray(R"({"id":"123"})"));
}

TEST_F(CloudKeyValueStoreTest, AnOutsideWriteIsAnnouncedWithTheChangedKeys) {
    CloudKeyValueStore store(path(), &center_);
    store.setValue(QStringLiteral("42-timeline"), QByteArray("old"));
    store.setValue(QStringLiteral("42-mentions"), QByteArray("same"));
    store.setValue(QStringLiteral("7-list-9"), QByteArray("to be removed"));
    Announcements announced(center_, store);

    writeFromElsewhere(
        {{"42-timeline", QByteArray("new")}, {"42-mentions", QByteArray("same")}, {"8-timeline", QByteArray("added")}});
    ASSERT_TRUE(waitFor([&] { return !announced.changes().isEmpty(); }));
    EXPECT_EQ(announced.changes().first(), (QStringList{"42-timeline", "7-list-9", "8-timeline"}));
    EXPECT_TRUE(announced.allOnMain());
    EXPECT_EQ(store.dataValue(QStringLiteral("42-timeline")), QByteArray("new"));
    EXPECT_FALSE(store.dataValue(QStringLiteral("7-list-9")).has_value());

    // The watch survives the file being replaced: a second outside write is seen too.
    writeFromElsewhere({{"42-timeline", QByteArray("newer")},
                        {"42-mentions", QByteArray("same")},
                        {"8-timeline", QByteArray("added")}});
    ASSERT_TRUE(waitFor([&] { return announced.changes().size() == 2; }));
    EXPECT_EQ(announced.changes().last(), QStringList{"42-timeline"});
}

TEST_F(CloudKeyValueStoreTest, AWriteMergesOutsideChangesFirst) {
    CloudKeyValueStore store(path(), &center_);
    store.setValue(QStringLiteral("mine"), 1);
    Announcements announced(center_, store);
    writeFromElsewhere({{"mine", 1}, {"theirs", 2}});
    store.setValue(QStringLiteral("mine"), 3); // before the watcher has said anything
    EXPECT_EQ(store.object(QStringLiteral("theirs")), QVariant(qlonglong(2)));
    const auto onDisk = TypedValueFile(path()).load().values;
    EXPECT_EQ(onDisk.value(QStringLiteral("theirs")), QVariant(qlonglong(2)));
    EXPECT_EQ(onDisk.value(QStringLiteral("mine")), QVariant(qlonglong(3)));
    ASSERT_TRUE(waitFor([&] { return !announced.changes().isEmpty(); }));
    EXPECT_EQ(announced.changes().first(), QStringList{"theirs"});
}

TEST_F(CloudKeyValueStoreTest, AHalfWrittenFileIsIgnoredUntilItIsWhole) {
    CloudKeyValueStore store(path(), &center_);
    store.setValue(QStringLiteral("k"), QByteArray("kept"));
    Announcements announced(center_, store);
    {
        QFile torn(path()); // a writer that does not replace atomically, caught half-way
        ASSERT_TRUE(torn.open(QIODevice::WriteOnly | QIODevice::Truncate));
        torn.write("{\"format\": \"nuvra-typed-values-1\", \"values\": {\"k\": {\"da");
    }
    EXPECT_FALSE(store.synchronize());
    EXPECT_EQ(store.dataValue(QStringLiteral("k")), QByteArray("kept"));
    writeFromElsewhere({{"k", QByteArray("whole")}});
    ASSERT_TRUE(waitFor([&] { return !announced.changes().isEmpty(); }));
    EXPECT_EQ(announced.changes().last(), QStringList{"k"});
    EXPECT_EQ(store.dataValue(QStringLiteral("k")), QByteArray("whole"));
}

// A file that cannot be read is the user's still: it is kept aside beside the new one, never
// written over, whether it was there at the start or turned up before a write.
TEST_F(CloudKeyValueStoreTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
    const auto spoil = [&](const QByteArray& garbage) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    };
    const auto keptAside = [&] {
        QStringList contents;
        const QDir folder = QFileInfo(path()).dir();
        for (const QString& name : folder.entryList({QFileInfo(path()).fileName() + QStringLiteral(".unreadable-*")})) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            contents.append(QString::fromLatin1(file.readAll()));
        }
        return contents;
    };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    spoil("\x01not json at all");
    CloudKeyValueStore store(path(), &center_);
    EXPECT_EQ(keptAside(), QStringList{"\x01not json at all"});
    ASSERT_TRUE(store.setValue(QStringLiteral("k"), QByteArray("new")));
    EXPECT_EQ(TypedValueFile(path()).load().values.value(QStringLiteral("k")), QByteArray("new"));

    QFile::remove(QFileInfo(path()).dir().filePath(
        QFileInfo(path()).dir().entryList({QStringLiteral("*.unreadable-*")}).value(0)));
    spoil("{\"written by hand\": ");
    ASSERT_TRUE(store.setValue(QStringLiteral("k"), QByteArray("newer")));
    EXPECT_EQ(keptAside(), QStringList{"{\"written by hand\": "});
    EXPECT_EQ(TypedValueFile(path()).load().values.value(QStringLiteral("k")), QByteArray("newer"));
}

TEST(CloudKeyValueStoreDefault, LivesInTheDataFolder) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        GTEST_SKIP() << "runs under ctest, which sets the XDG folders";
    EXPECT_TRUE(CloudKeyValueStore::defaultStore().filePath().startsWith(data));
}
