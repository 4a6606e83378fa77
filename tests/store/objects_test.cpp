/*
 * Checks the store's objects against a real file: storing and reading graphs, keys, transactions,
 * deletion, list edits, ordering and failed opens. Most changes run in safeWrite, which returns an
 * error or nothing, so an ASSERT_FALSE around it means that no error came back. Objects start out
 * unmanaged and freely editable; once stored, the same handle stands for the row and can be
 * changed only inside a write. Handles follow later commits, so tests read on through those they
 * already hold. Two tests reopen the file, and one commits from a second thread and refreshes the
 * fixture's realm before reading.
 */
#include "StoreFixture.h"

#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

using namespace storetest;

namespace {

class ObjectsTest : public StoreTest {};

TEST_F(ObjectsTest, AddsAWholeGraphAndReadsItBack) {
    Object status = makeRichStatus(QStringLiteral("a1"), 42);
    // The lists of an unmanaged object can be filled with no write open; the members are stored
    // along with it by the add below.
    status.list(u"tags").append(QStringLiteral("first"));
    status.list(u"tags").append(QStringLiteral("second"));
    // The length has to be given: the data starts with a zero byte, and without a length
    // QByteArray would stop there and hold nothing.
    status.setValue(u"blob", QByteArray("\x00\x01\x02", 3));
    // Only the outer status is added. Its user, entities, media, variants and quoted status are
    // reached through its links and lists and stored in the same commit.
    ASSERT_FALSE(realm->safeWrite([&] { realm->add(status); }));

    EXPECT_TRUE(status.isManaged()); // the unmanaged object became the stored one
    Results all = realm->objects(QStringLiteral("Status")).filter(QStringLiteral("id == %@"), {QStringLiteral("42")});
    ASSERT_EQ(all.count(), 1);
    Object s = all.first();
    EXPECT_EQ(s, status);
    EXPECT_EQ(s.string(u"accountId"), QStringLiteral("a1"));
    EXPECT_EQ(s.integer(u"idValue"), 42);
    EXPECT_EQ(s.date(u"timestamp"), QDateTime::fromMSecsSinceEpoch(1700000042000, Qt::UTC));
    EXPECT_FALSE(s.boolean(u"likedByMe"));
    // An unset optional property reads back as no value, not as an empty string or a zero:
    // optionalString gives an empty optional and value gives an invalid QVariant.
    EXPECT_FALSE(s.optionalString(u"inReplyToStatusId").has_value());
    EXPECT_FALSE(s.value(u"score").isValid());
    EXPECT_EQ(s.data(u"blob"), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(s.link(u"user").string(u"screenName"), QStringLiteral("user42"));
    ASSERT_EQ(s.list(u"entities").count(), 2);
    EXPECT_EQ(s.list(u"entities").at(1).string(u"text"), QStringLiteral("someone"));
    Object media = s.list(u"media").at(0);
    EXPECT_DOUBLE_EQ(media.real(u"aspectRatio"), 1.5);
    ASSERT_EQ(media.list(u"variants").count(), 2);
    EXPECT_EQ(media.list(u"variants").at(1).string(u"url"), QStringLiteral("https://media.example/42/v1"));
    EXPECT_EQ(s.list(u"tags").values(), (QVariantList{QStringLiteral("first"), QStringLiteral("second")}));
    Object quoted = s.link(u"quotedStatus");
    EXPECT_EQ(quoted.string(u"text"), QStringLiteral("Quoted 42"));
    EXPECT_TRUE(s.link(u"retweetedStatus").isNull());
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 2); // the quoted status is a row of its own

    // The values survive closing and reopening the file.
    all = Results();
    // All the handles taken from the first realm are emptied before it is dropped, so what is read
    // below can come only from the reopened file.
    s = Object();
    status = Object();
    quoted = Object();
    media = Object();
    realm.reset();
    realm = reopen();
    Object again = realm->objects(QStringLiteral("Status")).filter(QStringLiteral("id == '42'")).first();
    EXPECT_EQ(again.link(u"quotedStatus").list(u"entities").at(0).string(u"text"), QStringLiteral("quoted"));
}

TEST_F(ObjectsTest, StoreFileIsPrivateAndUsesWal) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(config.path).constData(), &st), 0);
    // st_mode also carries the file type, which the mask drops. What remains must be 0600: read
    // and write for the owner, nothing for the group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(QFileInfo::exists(config.path + QStringLiteral("-wal")));
    EXPECT_TRUE(Configuration::defaultPath().endsWith(QStringLiteral("/Nuvra/default.realm")));
}

// The same setValue call is accepted while the account is unmanaged and refused once it is stored
// and no write is open. A refusal shows in the return value, a null object from add and false from
// setValue, and leaves the stored value as it was.
TEST_F(ObjectsTest, WritesOutsideATransactionAreRefused) {
    Object account(cls(QStringLiteral("Account")));
    account.setValue(u"id", QStringLiteral("1"));
    EXPECT_TRUE(realm->add(account).isNull());
    EXPECT_FALSE(realm->safeWrite([&] { realm->add(account); }));
    EXPECT_FALSE(account.setValue(u"screenName", QStringLiteral("x")));
    EXPECT_EQ(account.string(u"screenName"), QString());
}

TEST_F(ObjectsTest, PrimaryKeysAndUpdatePolicies) {
    auto makeAccount = [](const QString& id, const QString& name) {
        Object a(cls(QStringLiteral("Account")));
        a.setValue(u"id", id);
        a.setValue(u"screenName", name);
        return a;
    };
    ASSERT_FALSE(realm->safeWrite([&] { realm->add(makeAccount(QStringLiteral("1"), QStringLiteral("one"))); }));
    // A second add with the same key fails the whole write and stores nothing of it.
    MaybeError error = realm->safeWrite([&] {
        // The valid add comes first on purpose of the check: account 2 goes in without trouble and
        // must still be gone once the clash on key 1 has cancelled the write.
        realm->add(makeAccount(QStringLiteral("2"), QStringLiteral("two")));
        // The block returns nothing, so the failure of this add reaches the caller through the
        // result of safeWrite, as an error of kind Write.
        realm->add(makeAccount(QStringLiteral("1"), QStringLiteral("uno")));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, StoreError::Kind::Write);
    EXPECT_EQ(realm->objects(QStringLiteral("Account")).count(), 1);
    EXPECT_TRUE(realm->object(QStringLiteral("Account"), QStringLiteral("2")).isNull());
    // With an update policy the existing row takes the values.
    ASSERT_FALSE(realm->safeWrite(
        [&] { realm->add(makeAccount(QStringLiteral("1"), QStringLiteral("uno")), UpdatePolicy::Modified); }));
    EXPECT_EQ(realm->object(QStringLiteral("Account"), QStringLiteral("1")).string(u"screenName"),
              QStringLiteral("uno"));
    EXPECT_EQ(realm->objects(QStringLiteral("Account")).count(), 1);
}

TEST_F(ObjectsTest, GetOrCreate) {
    StoreError error;
    // Called with no write open, yet the row is there afterwards: getOrCreate needs no transaction
    // from its caller. Properties other than the key start out empty.
    Object created = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"), &error);
    ASSERT_FALSE(created.isNull()) << error.message.toStdString();
    EXPECT_EQ(created.string(u"accountId"), QStringLiteral("acc"));
    EXPECT_EQ(created.list(u"statuses").count(), 0);
    EXPECT_FALSE(created.value(u"lastUpdate").isValid());
    ASSERT_FALSE(realm->safeWrite([&] { created.setValue(u"lastUpdate", QDateTime::currentDateTimeUtc()); }));
    // The second call must find the row rather than make or reset one, which the lastUpdate
    // written in between proves by still being set.
    Object again = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"));
    EXPECT_EQ(again, created);
    EXPECT_TRUE(again.value(u"lastUpdate").isValid());
    EXPECT_EQ(realm->objects(QStringLiteral("Timeline")).count(), 1);

    // A class without a primary key cannot be looked up this way, so the result is null and the
    // error says why. It also means that several Status rows may share one id, which the distinct
    // list test relies on.
    EXPECT_TRUE(realm->getOrCreate(QStringLiteral("Status"), QStringLiteral("x"), &error).isNull());
    EXPECT_EQ(error.message, QStringLiteral("Status has no primaryKey defined"));
}

// A block may commit or cancel by itself. safeWrite then finds no transaction left to end and
// reports no error in either case, so a cancel made by the block looks like success to the caller;
// only status 1 is stored.
TEST_F(ObjectsTest, SafeWriteBlockThatEndsItsOwnTransaction) {
    EXPECT_FALSE(realm->safeWrite([&] {
        realm->add(makeStatus(QStringLiteral("a"), 1, QStringLiteral("kept")));
        realm->commitWrite();
    }));
    EXPECT_FALSE(realm->safeWrite([&] {
        realm->add(makeStatus(QStringLiteral("a"), 2, QStringLiteral("dropped")));
        realm->cancelWrite();
    }));
    EXPECT_EQ(ids(realm->objects(QStringLiteral("Status"))), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(realm->isInWriteTransaction());
}

TEST_F(ObjectsTest, WritesDoNotNest) {
    MaybeError inner;
    ASSERT_FALSE(realm->safeWrite([&] {
        // The inner call returns a Transaction error at once and leaves the outer write open, so
        // the add that follows it is still committed.
        inner = realm->safeWrite([&] {});
        realm->add(makeStatus(QStringLiteral("a"), 1, QStringLiteral("outer")));
    }));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->kind, StoreError::Kind::Transaction);
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 1);
}

TEST_F(ObjectsTest, BlockFailureCancelsAndIsReturned) {
    // A block that returns an error has its write cancelled, and the caller gets that same error
    // back. The status added before the failure is not stored.
    MaybeError error = realm->safeWrite(TokenList{}, [&]() -> MaybeError {
        realm->add(makeStatus(QStringLiteral("a"), 1, QStringLiteral("never stored")));
        return StoreError::make(StoreError::Kind::Block, QStringLiteral("the block gave up"));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, QStringLiteral("the block gave up"));
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 0);
    EXPECT_FALSE(realm->isInWriteTransaction());
}

TEST_F(ObjectsTest, DeletingNullsLinksAndLeavesLists) {
    Object author = makeUser(QStringLiteral("7"), QStringLiteral("Shared"), QStringLiteral("shared"));
    Object timeline;
    Object a, b, c;
    ASSERT_FALSE(realm->safeWrite([&] {
        author = realm->add(author);
        // Statuses 1 and 3 link to the one stored author, so its removal has to clear the link in
        // more than one row.
        a = realm->add(makeStatus(QStringLiteral("x"), 1, QStringLiteral("a"), author));
        b = realm->add(makeStatus(QStringLiteral("x"), 2, QStringLiteral("b")));
        c = realm->add(makeStatus(QStringLiteral("x"), 3, QStringLiteral("c"), author));
        b.setLink(u"quotedStatus", a);
        timeline = realm->create(QStringLiteral("Timeline"), {{QStringLiteral("accountId"), QStringLiteral("x")}});
        // Status a stands in the list twice, at the first and last place, so that its removal has
        // to take out both.
        timeline.list(u"statuses").append(std::vector<Object>{a, b, c, a});
    }));
    ASSERT_EQ(timeline.list(u"statuses").count(), 4);
    // Counts the timelines that hold the status, not its places in them: a is in one list twice
    // and the count is 1.
    EXPECT_EQ(a.linkingObjects(u"timelines").count(), 1);

    ASSERT_FALSE(realm->safeWrite([&] {
        // A plain remove takes only the row itself. The author's statuses stay with a null user,
        // and the quoting status b stays with a null quotedStatus.
        realm->remove(author);
        realm->remove(a);
    }));
    EXPECT_FALSE(a.isValid());
    EXPECT_TRUE(c.link(u"user").isNull());
    EXPECT_TRUE(b.link(u"quotedStatus").isNull());
    List statuses = timeline.list(u"statuses");
    // Of a, b, c, a only b and c are left, moved up to places 0 and 1 with no gaps or null
    // entries.
    ASSERT_EQ(statuses.count(), 2);
    EXPECT_EQ(statuses.at(0), b);
    EXPECT_EQ(statuses.at(1), c);
}

TEST_F(ObjectsTest, CascadesFollowOwnedLinksExceptSkippedOnes) {
    Object outer;
    ASSERT_FALSE(realm->safeWrite([&] {
        outer = realm->add(makeRichStatus(QStringLiteral("x"), 1));
        Object retweeted = makeRichStatus(QStringLiteral("x"), 2);
        // Linking an unmanaged object to a stored one inside a write stores it too, with
        // everything it links to.
        outer.setLink(u"retweetedStatus", retweeted);
    }));
    // Two rich statuses, each with a quoted status: 4 statuses, 4 authors.
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 4);
    EXPECT_EQ(realm->objects(QStringLiteral("User")).count(), 4);
    EXPECT_EQ(realm->objects(QStringLiteral("Variant")).count(), 4);

    // Without the nested statuses: the outer status with its own author, entities and media.
    ASSERT_FALSE(realm->safeWrite([&] {
        // The names are link properties the cascade does not follow. Both nested statuses stay as
        // rows: of four statuses only the outer one goes, and of four variants the two in its own
        // media.
        realm->removeCascading(outer, {QStringLiteral("retweetedStatus"), QStringLiteral("quotedStatus")});
    }));
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 3);
    EXPECT_EQ(realm->objects(QStringLiteral("User")).count(), 3);
    EXPECT_EQ(realm->objects(QStringLiteral("Variant")).count(), 2);
    EXPECT_EQ(realm->objects(QStringLiteral("Media")).count(), 1);

    // Everything: a status and all it owns, nested statuses included.
    Object retweeted = realm->objects(QStringLiteral("Status")).filter(QStringLiteral("id == '2'")).first();
    ASSERT_FALSE(realm->safeWrite([&] { realm->removeCascading(retweeted); }));
    // Status 2 takes its own quoted status with it. The one left is the quoted status of the
    // first, which the earlier cascade skipped and nothing deleted since, together with its author
    // and one entity.
    EXPECT_EQ(ids(realm->objects(QStringLiteral("Status"))), QStringList{QStringLiteral("1000001")});
    EXPECT_EQ(realm->objects(QStringLiteral("User")).count(), 1);
    EXPECT_EQ(realm->objects(QStringLiteral("Entity")).count(), 1);
    EXPECT_EQ(realm->objects(QStringLiteral("Media")).count(), 0);
}

TEST_F(ObjectsTest, ListEditing) {
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("x"));
    ASSERT_FALSE(realm->safeWrite([&] {
        List statuses = timeline.list(u"statuses");
        for (int i = 10; i < 13; ++i)
            statuses.append(makeStatus(QStringLiteral("x"), i, QString()));
        // A page of newer statuses goes on top in one step, keeping its order.
        std::vector<Object> newer;
        for (int i = 20; i < 23; ++i)
            newer.push_back(makeStatus(QStringLiteral("x"), i, QString()));
        // Each index counts in the list as the step before left it. The page gives 20, 21, 22, 10,
        // 11, 12; inserting 99 at 4 puts it between 10 and 11; removing place 1 takes out 21.
        statuses.insert(0, newer);
        statuses.insert(4, makeStatus(QStringLiteral("x"), 99, QString()));
        statuses.remove(1);
    }));
    EXPECT_EQ(ids(timeline.list(u"statuses").asResults()),
              (QStringList{QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("10"), QStringLiteral("99"),
                           QStringLiteral("11"), QStringLiteral("12")}));
    // Many inserts at one place renumber the positions without changing the order.
    ASSERT_FALSE(realm->safeWrite([&] {
        List statuses = timeline.list(u"statuses");
        // Puts the same status in again 40 times: a list may hold one object more than once. Each
        // insert at 1 pushes the rest down, so 22 moves from place 1 to 41 and the six entries
        // become 46.
        for (int i = 0; i < 40; ++i)
            statuses.insert(1, realm->objects(QStringLiteral("Status")).filter(QStringLiteral("id == '12'")).first());
    }));
    List statuses = timeline.list(u"statuses");
    ASSERT_EQ(statuses.count(), 46);
    EXPECT_EQ(statuses.at(0).string(u"id"), QStringLiteral("20"));
    EXPECT_EQ(statuses.at(41).string(u"id"), QStringLiteral("22"));
    // Reads the order back from the file, to show that the renumbered positions were stored and
    // not merely kept in memory.
    realm.reset();
    realm = reopen();
    Object t = realm->object(QStringLiteral("Timeline"), QStringLiteral("x"));
    EXPECT_EQ(t.list(u"statuses").count(), 46);
    EXPECT_EQ(t.list(u"statuses").at(41).string(u"id"), QStringLiteral("22"));
}

TEST_F(ObjectsTest, SortAndDistinct) {
    ASSERT_FALSE(realm->safeWrite([&] {
        const struct {
            qint64 id;
            const char* author;
            int likes;
        } rows[] = {
            {5, "carol", 3}, {1, "alice", 7}, {3, "bob", 3}, {4, "alice", 1}, {2, "bob", 9},
        };
        // The rows are added out of id order, because results without a sort are expected in the
        // order they were added: 5, 1, 3, 4, 2.
        for (const auto& r : rows) {
            Object s = makeStatus(
                QStringLiteral("x"), r.id, QString(),
                makeUser(QString::fromLatin1(r.author), QString::fromLatin1(r.author), QString::fromLatin1(r.author)));
            s.setValue(u"likeCount", r.likes);
            realm->add(s);
        }
    }));
    Results all = realm->objects(QStringLiteral("Status"));
    EXPECT_EQ(ids(all.sorted(QStringLiteral("idValue"))), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ids(all.sorted(QStringLiteral("idValue"), false)), (QStringList{"5", "4", "3", "2", "1"}));
    // The second key decides only among equal likes: statuses 5 and 3 both have 3 likes, and the
    // descending id puts 5 first.
    EXPECT_EQ(ids(all.sorted({{QStringLiteral("likeCount"), true}, {QStringLiteral("idValue"), false}})),
              (QStringList{"4", "5", "3", "1", "2"}));
    // Sorts through a link. Rows with the same name keep the order they were added in, so 1 comes
    // before 4 for alice and 3 before 2 for bob.
    EXPECT_EQ(ids(all.sorted(QStringLiteral("user.name"))), (QStringList{"1", "4", "3", "2", "5"}));
    // Distinct keeps the first of each in result order.
    EXPECT_EQ(ids(all.sorted(QStringLiteral("idValue")).distinct({QStringLiteral("user.name")})),
              (QStringList{"1", "2", "5"}));
    // With no sort the added order decides which row is kept: 5 comes before 3, which has the same
    // 3 likes and is dropped.
    EXPECT_EQ(ids(all.distinct({QStringLiteral("likeCount")})), (QStringList{"5", "1", "4", "2"}));
    EXPECT_EQ(all.sorted(QStringLiteral("idValue")).distinctValues(QStringLiteral("user.name")),
              (QVariantList{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}));
    // Bulk assignment over a result.
    ASSERT_FALSE(realm->safeWrite(
        [&] { all.filter(QStringLiteral("user.name == 'bob'")).setValue(QStringLiteral("likedByMe"), true); }));
    EXPECT_EQ(ids(all.filter(QStringLiteral("likedByMe == YES")).sorted(QStringLiteral("idValue"))),
              (QStringList{"2", "3"}));
}

TEST_F(ObjectsTest, DistinctListFollowsChangesMadeElsewhere) {
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("d"));
    ASSERT_FALSE(realm->safeWrite([&] {
        // Two separate rows with the id 2, so the list has four members while the distinct result
        // has three.
        for (qint64 id : {1, 2, 2, 3})
            timeline.list(u"statuses").append(makeStatus(QStringLiteral("d"), id, QString()));
    }));
    // Builds the distinct result anew on each call, but from the one timeline handle, which has to
    // follow the commits of the other thread.
    auto rows = [&] {
        QStringList out;
        for (const Object& o : timeline.list(u"statuses").asResults().distinct({QStringLiteral("id")}))
            out << o.string(u"id");
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{"1", "2", "3"}));
    auto elsewhere = [&](const std::function<void(Realm&, List)>& work) {
        // The other thread opens a realm of its own and takes the list from that one, rather than
        // using this thread's handles.
        std::unique_ptr<QThread> t(QThread::create([&] {
            RealmRef r = Realm::open(config);
            r->safeWrite(
                [&] { work(*r, r->object(QStringLiteral("Timeline"), QStringLiteral("d")).list(u"statuses")); });
        }));
        t->start();
        // The thread's function captures by reference, so it must have ended before this call
        // returns.
        t->wait();
        // Moves this thread's realm on to the new commit; without it, rows() could still read the
        // older snapshot.
        realm->refresh();
    };
    // New members at the top, one a second copy of a stored id.
    elsewhere([](Realm&, List l) {
        // The members are now 4, 3 (the copy), 1, 2, 2, 3. The copy comes first, so it represents
        // id 3 and the older row at the end drops out.
        l.insert(0, std::vector<Object>{makeStatus(QStringLiteral("d"), 4, QString()),
                                        makeStatus(QStringLiteral("d"), 3, QStringLiteral("copy"))});
    });
    EXPECT_EQ(rows(), (QStringList{"4", "3", "1", "2"}));
    // A key that changed: the status that was "1" now has the id "4", a duplicate of the top row.
    elsewhere([](Realm& r, List) {
        r.objects(QStringLiteral("Status"))
            .filter(QStringLiteral("id == '1'"))
            .first()
            .setValue(u"id", QStringLiteral("4"));
    });
    EXPECT_EQ(rows(), (QStringList{"4", "3", "2"}));
    // Members leave.
    elsewhere([](Realm&, List l) {
        // Takes out the top 4 and the copy of 3, leaving 4 (once "1"), 2, 2, 3. The rows they had
        // hidden now represent those ids, so 3 reappears at the end.
        l.remove(0);
        l.remove(0);
    });
    EXPECT_EQ(rows(), (QStringList{"4", "2", "3"}));
    elsewhere(
        [](Realm& r, List) { r.remove(r.objects(QStringLiteral("Status")).filter(QStringLiteral("id == '2'"))); });
    EXPECT_EQ(rows(), (QStringList{"4", "3"}));
}

TEST_F(ObjectsTest, OpeningFailsWithAnErrorNotACrash) {
    Configuration bad = config;
    bad.path = QStringLiteral("/proc/forbidden/place/default.realm");
    StoreError error;
    // A failed open gives an empty reference and fills in the error, with kind Open for a path
    // where no file can be made.
    EXPECT_FALSE(Realm::open(bad, &error));
    EXPECT_EQ(error.kind, StoreError::Kind::Open);
    EXPECT_FALSE(error.message.isEmpty());

    Configuration garbage = config;
    garbage.path = dir.filePath(QStringLiteral("garbage.realm"));
    {
        // The inner braces close the file before it is opened as a store, so that all 8192 bytes
        // are written out by then. The path can be opened here; it is the content that must be
        // refused.
        QFile f(garbage.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    EXPECT_FALSE(Realm::open(garbage, &error));
    EXPECT_FALSE(error.message.isEmpty());
}

} // namespace
