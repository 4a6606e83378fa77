// A handle keeps the rows it read across snapshots; what other commits changed must never be read
// from it.

#include "StoreFixture.h"
#include "store/RowCache.h"

#include <QThread>

using namespace storetest;

namespace {

class RowCacheTest : public StoreTest {
protected:
    void writeElsewhere(const std::function<void(Realm&)>& work) {
        std::unique_ptr<QThread> t(QThread::create([this, work] {
            RealmRef r = Realm::open(config);
            ASSERT_TRUE(r);
            EXPECT_FALSE(r->safeWrite([&] { work(*r); }));
        }));
        t->start();
        t->wait();
    }
};

TEST_F(RowCacheTest, ANewSnapshotReadsWhatOtherThreadsChangedAndKeepsTheRest) {
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"));
    ASSERT_FALSE(realm->safeWrite([&] {
        for (int i = 1; i <= 4; ++i)
            timeline.list(u"statuses").append(makeStatus(QStringLiteral("acc"), i, QStringLiteral("s%1").arg(i)));
    }));
    for (bool observed : {false, true}) {
        SCOPED_TRACE(observed ? "a handle with observers" : "a handle without observers");
        std::optional<NotificationToken> token;
        int deliveries = 0;
        if (observed) {
            token = timeline.list(u"statuses").asResults().observe([&](const CollectionChange&) { ++deliveries; });
            ASSERT_TRUE(spinUntil([&] { return deliveries == 1; }));
        }
        List list = timeline.list(u"statuses");
        ASSERT_EQ(list.count(), 4);
        Object first = list.at(0), second = list.at(1), last = list.at(3);
        EXPECT_EQ(first.string(u"text"), QStringLiteral("s1"));
        EXPECT_EQ(second.string(u"text"), QStringLiteral("s2"));
        EXPECT_EQ(second.link(u"user").string(u"name"), QStringLiteral("User 2"));
        const QString edited = observed ? QStringLiteral("edited again") : QStringLiteral("edited");

        writeElsewhere([&](Realm& r) {
            Object t = r.object(QStringLiteral("Timeline"), QStringLiteral("acc"));
            List l = t.list(u"statuses");
            l.at(0).setValue(u"text", edited);
            l.at(1).link(u"user").setValue(u"name", QStringLiteral("Renamed"));
            Object gone = l.at(3);
            r.remove(gone);
            l.append(makeStatus(QStringLiteral("acc"), 9, QStringLiteral("s9")));
        });
        if (observed)
            ASSERT_TRUE(spinUntil([&] { return deliveries == 2; }));
        else
            Realm::open(config); // opening again moves a handle without observers to the newest state

        EXPECT_EQ(first.string(u"text"), edited);
        EXPECT_EQ(second.string(u"text"), QStringLiteral("s2"));
        EXPECT_EQ(second.link(u"user").string(u"name"), QStringLiteral("Renamed"));
        EXPECT_FALSE(last.isValid());
        EXPECT_EQ(list.count(), 4);
        EXPECT_EQ(list.at(3).string(u"text"), QStringLiteral("s9"));
        // Put things back for the second round.
        ASSERT_FALSE(realm->safeWrite([&] {
            list.remove(3);
            list.append(makeStatus(QStringLiteral("acc"), 4, QStringLiteral("s4")));
            second.link(u"user").setValue(u"name", QStringLiteral("User 2"));
            first.setValue(u"text", QStringLiteral("s1"));
        }));
    }
}

TEST_F(RowCacheTest, MoreRowsThanTheCacheHoldsReadRightInAnyOrder) {
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"));
    constexpr int kRows = 25000;
    ASSERT_FALSE(realm->safeWrite([&] {
        std::vector<Object> page;
        for (int i = 0; i < kRows; ++i) {
            Object s(cls(QStringLiteral("Status")));
            s.setValue(u"idValue", i);
            page.push_back(s);
        }
        timeline.list(u"statuses").append(page);
    }));
    const std::vector<Object> rows = timeline.list(u"statuses").objects();
    ASSERT_EQ(int(rows.size()), kRows);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kRows; i += 1 + (i % 3))
            ASSERT_EQ(rows[size_t((i * 7919) % kRows)].integer(u"idValue"), (i * 7919) % kRows);
    // The rows read last are still the ones read.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(rows[size_t(i)].integer(u"idValue"), i);
}

} // namespace

namespace {

// A status's parts (entities, media and their variants) are read with their list; what the handle
// keeps of them must follow changes made elsewhere and by its own writes.
TEST_F(RowCacheTest, PartsReadWithTheirListFollowChanges) {
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"));
    ASSERT_FALSE(
        realm->safeWrite([&] { timeline.list(u"statuses").append(makeRichStatus(QStringLiteral("acc"), 1)); }));
    Object status = timeline.list(u"statuses").at(0);
    auto texts = [&] {
        QStringList out;
        const List entities = status.list(u"entities");
        for (qsizetype i = 0; i < entities.count(); ++i)
            out << entities.at(i).string(u"text");
        return out;
    };
    auto variantUrls = [&] {
        QStringList out;
        const List variants = status.list(u"media").at(0).list(u"variants");
        for (qsizetype i = 0; i < variants.count(); ++i)
            out << variants.at(i).string(u"url");
        return out;
    };
    ASSERT_EQ(texts(), (QStringList{QStringLiteral("tag"), QStringLiteral("someone")}));
    ASSERT_EQ(variantUrls().size(), 2);

    writeElsewhere([&](Realm& r) {
        List entities =
            r.object(QStringLiteral("Timeline"), QStringLiteral("acc")).list(u"statuses").at(0).list(u"entities");
        entities.at(0).setValue(u"text", QStringLiteral("renamed"));
        r.remove(entities.at(1));
        entities.append(makeEntity(20, 24, QStringLiteral("added")));
    });
    Realm::open(config); // a handle without observers moves to the newest state when opened again
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("renamed"), QStringLiteral("added")}));

    ASSERT_FALSE(realm->safeWrite([&] {
        status.list(u"entities").at(1).setValue(u"text", QStringLiteral("own write"));
        status.list(u"media").at(0).list(u"variants").at(1).setValue(u"url", QStringLiteral("https://v/changed"));
        // Inside the write the handle reads what it wrote.
        EXPECT_EQ(texts(), (QStringList{QStringLiteral("renamed"), QStringLiteral("own write")}));
    }));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("renamed"), QStringLiteral("own write")}));
    EXPECT_EQ(variantUrls().at(1), QStringLiteral("https://v/changed"));
}

// A row's texts and data are kept as bytes until read: each column reads back with its value and
// kind whatever was read or written before it, in any order.
TEST_F(RowCacheTest, ColumnsReadLateKeepTheirValueAndKind) {
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"));
    ASSERT_FALSE(realm->safeWrite([&] {
        Object full = makeStatus(QStringLiteral("acc"), 1, QStringLiteral("ünïcödé ✓ text"));
        full.setValue(u"inReplyToStatusId", QStringLiteral("77"));
        full.setValue(u"blob", QByteArray("\x00\x01\x02", 3));
        full.setValue(u"score", 2.5);
        Object empty = makeStatus(QStringLiteral("acc"), 2, QString());
        empty.setValue(u"blob", QByteArray(""));
        timeline.list(u"statuses").append({full, empty});
    }));
    auto read = [&](const Object& o) {
        return QVariantList{o.value(u"text"), o.value(u"inReplyToStatusId"), o.value(u"blob"), o.value(u"score"),
                            o.value(u"id"),   o.value(u"likeCount")};
    };
    const QVariantList full{QStringLiteral("ünïcödé ✓ text"),
                            QStringLiteral("77"),
                            QByteArray("\x00\x01\x02", 3),
                            2.5,
                            QStringLiteral("1"),
                            qlonglong(0)};
    const QVariantList empty{QString(QLatin1String("")), QVariant(),  QByteArray(), QVariant(),
                             QStringLiteral("2"),        qlonglong(0)};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        timeline = Object();
        realm.reset();
        realm = reopen();
        timeline = realm->object(QStringLiteral("Timeline"), QStringLiteral("acc"));
        Object a = timeline.list(u"statuses").at(0), b = timeline.list(u"statuses").at(1);
        if (round == 1) {
            // A text column written before it was ever read (the row is held), then the others.
            EXPECT_EQ(a.value(u"likeCount"), full.last());
            ASSERT_FALSE(realm->safeWrite([&] { a.setValue(u"id", QStringLiteral("1")); }));
        } else if (round == 2) {
            // Read backwards, the last column first.
            EXPECT_EQ(a.value(u"likeCount"), full.last());
            EXPECT_EQ(a.value(u"blob"), full.at(2));
        }
        const QVariantList gotFull = read(a), gotEmpty = read(b);
        for (qsizetype i = 0; i < full.size(); ++i) {
            EXPECT_EQ(gotFull.at(i), full.at(i)) << i;
            EXPECT_EQ(gotFull.at(i).typeId(), full.at(i).typeId()) << i;
            EXPECT_EQ(gotEmpty.at(i), empty.at(i)) << i;
            EXPECT_EQ(gotEmpty.at(i).isValid(), empty.at(i).isValid()) << i;
        }
        EXPECT_FALSE(gotEmpty.at(0).toString().isNull());
    }
}

// A result's first rows are read with their authors, and a list one of them owns is read for all
// of them at once: what a reader gets must be what each row read alone gives, before and after
// other commits change authors, parts and the list.
TEST_F(RowCacheTest, RowsReadWithTheFirstResultsReadAsEachRowAlone) {
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("acc"));
    constexpr int kStatuses = 40; // more than the first batch
    ASSERT_FALSE(realm->safeWrite([&] {
        for (int i = 1; i <= kStatuses; ++i) {
            Object s = i % 3 == 0 ? makeRichStatus(QStringLiteral("acc"), i)
                                  : makeStatus(QStringLiteral("acc"), i, QStringLiteral("s%1").arg(i));
            if (i == 5)
                s.setLink(u"user", Object());
            timeline.list(u"statuses").append(s);
        }
        // The same status twice: the distinct result shows it once.
        timeline.list(u"statuses").append(timeline.list(u"statuses").at(1));
    }));
    auto describe = [](const Object& s) {
        QStringList parts{s.string(u"text")};
        const Object user = s.link(u"user");
        parts << (user.isNull() ? QStringLiteral("no author") : user.string(u"name"));
        const List entities = s.list(u"entities");
        for (qsizetype k = 0; k < entities.count(); ++k)
            parts << entities.at(k).string(u"text");
        const List media = s.list(u"media");
        for (qsizetype k = 0; k < media.count(); ++k) {
            parts << media.at(k).string(u"url");
            const List variants = media.at(k).list(u"variants");
            for (qsizetype v = 0; v < variants.count(); ++v)
                parts << variants.at(v).optionalString(u"url").value_or(QString());
        }
        return parts.join(u'|');
    };
    // Each row on its own, on a handle of another thread that reads the list entry by entry.
    auto eachAlone = [&] {
        QStringList out;
        std::unique_ptr<QThread> t(QThread::create([&] {
            RealmRef r = Realm::open(config);
            const List list = r->object(QStringLiteral("Timeline"), QStringLiteral("acc")).list(u"statuses");
            QSet<QString> seen;
            for (qsizetype i = 0; i < list.count(); ++i)
                if (!seen.contains(list.at(i).string(u"id"))) {
                    seen.insert(list.at(i).string(u"id"));
                    out << describe(list.at(i));
                }
        }));
        t->start();
        t->wait();
        return out;
    };
    auto firstResults = [&] {
        const Results rows =
            timeline.list(u"statuses").filter(QStringLiteral("TRUEPREDICATE")).distinct({QStringLiteral("id")});
        QStringList out;
        for (qsizetype i = 0; !rows.at(i).isNull(); ++i)
            out << describe(rows.at(i));
        return out;
    };
    const QStringList before = eachAlone();
    ASSERT_EQ(before.size(), kStatuses);
    EXPECT_EQ(firstResults().join(u'\n'), before.join(u'\n'));

    writeElsewhere([&](Realm& r) {
        List l = r.object(QStringLiteral("Timeline"), QStringLiteral("acc")).list(u"statuses");
        l.at(0).link(u"user").setValue(u"name", QStringLiteral("Renamed"));
        l.at(2).list(u"entities").at(0).setValue(u"text", QStringLiteral("retagged"));
        r.remove(l.at(5).list(u"media").at(0));
        l.at(8).list(u"entities").append(makeEntity(1, 2, QStringLiteral("new part")));
        l.at(1).list(u"entities").append(makeEntity(1, 2, QStringLiteral("first part")));
        l.insert(0, makeRichStatus(QStringLiteral("acc"), 100));
    });
    Realm::open(config); // a handle without observers moves to the newest state when opened again
    const QStringList after = eachAlone();
    ASSERT_EQ(after.size(), kStatuses + 1);
    EXPECT_NE(after, before);
    EXPECT_EQ(firstResults().join(u'\n'), after.join(u'\n'));
}

// Past its capacity the cache puts out one row per new row, the one used longest ago; a write in
// place is no use, an insert of a row it holds is.
TEST(RowCacheOrder, TheRowUsedLongestAgoGoesOnePerNewRow) {
    struct Step {
        const char* what;
        char op; // i: insert, f: find, w: find for a write, r: remove, c: clear
        qint64 key;
        std::vector<qint64> held; // afterwards, in any order
    };
    const std::vector<Step> steps{
        {"filled", 'i', 3, {1, 2, 3}},
        {"a use keeps the oldest", 'f', 1, {1, 2, 3}},
        {"the least used goes", 'i', 4, {1, 3, 4}},
        {"a write is no use", 'w', 3, {1, 3, 4}},
        {"so it goes next", 'i', 5, {1, 4, 5}},
        {"a row held, inserted again, is a use", 'i', 1, {1, 4, 5}},
        {"and stays", 'i', 6, {1, 5, 6}},
        {"a removed row leaves room", 'r', 5, {1, 6}},
        {"room for one more", 'i', 7, {1, 6, 7}},
        {"then the oldest again", 'i', 8, {6, 7, 8}},
        {"a miss changes nothing", 'f', 2, {6, 7, 8}},
        {"cleared", 'c', 0, {}},
        {"and filled anew", 'i', 9, {9}},
    };
    RowCache cache(3);
    cache.insert(1, {});
    cache.insert(2, {});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        switch (step.op) {
        case 'i': EXPECT_NE(cache.insert(step.key, {}), nullptr); break;
        case 'f': cache.find(step.key); break;
        case 'w': cache.findForWrite(step.key); break;
        case 'r': cache.remove(step.key); break;
        case 'c': cache.clear(); break;
        }
        std::vector<qint64> held;
        for (qint64 key = 0; key < 10; ++key)
            if (cache.findForWrite(key))
                held.push_back(key);
        std::vector<qint64> expected = step.held;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(held, expected);
        EXPECT_EQ(cache.size(), expected.size());
    }
}

} // namespace
