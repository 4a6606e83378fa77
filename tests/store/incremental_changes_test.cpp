// Observed results follow commits from what each commit touched. Whatever the commits do, the rows
// an observer sees must be those a full evaluation of the query gives, and the change set it is
// handed must turn the old rows into the new ones.

#include "StoreFixture.h"

#include <QHash>
#include <QSet>

#include <random>
#include <set>
#include <thread>

using namespace storetest;

namespace {

const QString kAccount = QStringLiteral("acc");

struct Observed {
    QString name;
    std::function<Results()> make;
    Results results;
    NotificationToken token;
    std::vector<CollectionChange> changes;
    std::vector<std::vector<qint64>> rowsAfter; // the rows each change led to, read as it arrived
};

// What a row shows: its own values and those of the objects it links to, two links deep.
QString shownValues(const Object& o, int depth = 2) {
    if (o.isNull())
        return QStringLiteral("none");
    if (o.className() == u"User")
        return o.string(u"name") + u'|' + o.string(u"screenName");
    QString values = o.string(u"id") + u'|' + o.string(u"text") + u'|' + QString::number(o.integer(u"likeCount"));
    if (depth > 0)
        values += u'[' + shownValues(o.link(u"user"), depth - 1) + u'|' +
                  shownValues(o.link(u"retweetedStatus"), depth - 1) + u']';
    return values;
}

std::vector<QString> shownValues(const Results& results) {
    std::vector<QString> values;
    for (const Object& o : results.objects())
        values.push_back(shownValues(o));
    return values;
}

// The old and new index of each row a change set keeps: the rows neither deleted nor inserted,
// in order.
std::vector<std::pair<int, int>> keptRows(const CollectionChange& change, int oldCount, int newCount) {
    const QSet<int> deleted(change.deletions.begin(), change.deletions.end());
    const QSet<int> inserted(change.insertions.begin(), change.insertions.end());
    std::vector<std::pair<int, int>> kept;
    for (int o = 0, n = 0;; ++o, ++n) {
        while (o < oldCount && deleted.contains(o))
            ++o;
        while (n < newCount && inserted.contains(n))
            ++n;
        if (o >= oldCount || n >= newCount)
            return kept;
        kept.emplace_back(o, n);
    }
}

// The changes an observation hands over, each with the rows read as it arrived.
struct Recording {
    std::vector<CollectionChange> changes;
    std::vector<std::vector<qint64>> after;
    NotificationToken follow(const Results& rows) {
        return rows.observe([this, &rows](const CollectionChange& c) {
            changes.push_back(c);
            after.push_back(rows.rowIds());
        });
    }
};

class IncrementalChangesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        timeline = realm->getOrCreate(QStringLiteral("Timeline"), kAccount);
        ASSERT_FALSE(realm->safeWrite([&] {
            for (int i = 0; i < 8; ++i)
                users.push_back(realm->add(makeUser(QStringLiteral("u%1").arg(i), QStringLiteral("User %1").arg(i),
                                                    QStringLiteral("user%1").arg(i))));
            std::vector<Object> page;
            for (int i = 0; i < 60; ++i)
                page.push_back(newStatus());
            timeline.list(u"statuses").append(page);
        }));
    }

    Object newStatus() {
        const qint64 id = nextId++;
        // Every seventh status repeats an earlier id: a distinct collision.
        const qint64 shownId = id % 7 == 0 && id > 7 ? id - 5 : id;
        Object s = makeStatus(kAccount, shownId, QStringLiteral("text %1 %2").arg(id % 3 ? "alpha" : "beta").arg(id),
                              users[size_t(id % qint64(users.size()))]);
        s.setValue(u"likeCount", id % 5);
        return s;
    }

    std::vector<Object> allStatuses() { return realm->objects(QStringLiteral("Status")).objects(); }

    List list() { return timeline.list(u"statuses"); }

    Object timeline;
    std::vector<Object> users;
    qint64 nextId = 1;
};

TEST_F(IncrementalChangesTest, RandomCommitsGiveTheRowsAndChangeSetsOfAFullEvaluation) {
    std::vector<std::unique_ptr<Observed>> observed;
    auto add = [&](const QString& name, std::function<Results()> make) {
        auto o = std::make_unique<Observed>();
        o->name = name;
        o->make = std::move(make);
        o->results = o->make();
        Observed* raw = o.get();
        o->token = o->results.observe([raw](const CollectionChange& c) {
            raw->changes.push_back(c);
            raw->rowsAfter.push_back(raw->results.rowIds());
        });
        observed.push_back(std::move(o));
    };
    add(QStringLiteral("timeline, every row, distinct by id"),
        [&] { return list().filter(QStringLiteral("TRUEPREDICATE")).distinct({QStringLiteral("id")}); });
    add(QStringLiteral("timeline filtered through the author, distinct by id"), [&] {
        return list()
            .filter(QStringLiteral("retweetedStatus = nil && (text CONTAINS[c] %@ || user.screenName CONTAINS[c] %@)"),
                    {QStringLiteral("BETA"), QStringLiteral("user3")})
            .distinct({QStringLiteral("id")});
    });
    add(QStringLiteral("timeline sorted by likes"),
        [&] { return list().asResults().sorted(QStringLiteral("likeCount"), false); });
    add(QStringLiteral("timeline filtered, with its duplicates"),
        [&] { return list().filter(QStringLiteral("likeCount > 1")); });
    add(QStringLiteral("table filtered and sorted"), [&] {
        return realm->objects(QStringLiteral("Status"))
            .filter(QStringLiteral("accountId == %@ && likeCount >= 2"), {kAccount})
            .sorted(QStringLiteral("likeCount"), false);
    });
    add(QStringLiteral("table sorted through a link, distinct by text"), [&] {
        return realm->objects(QStringLiteral("Status"))
            .filter(QStringLiteral("text BEGINSWITH %@"), {QStringLiteral("text")})
            .sorted(QList<SortDescriptor>{{QStringLiteral("user.name"), true}, {QStringLiteral("idValue"), false}})
            .distinct({QStringLiteral("text")});
    });
    add(QStringLiteral("table without predicate"), [&] { return realm->objects(QStringLiteral("User")); });
    realm->refresh();
    for (const auto& o : observed)
        ASSERT_EQ(o->changes.size(), 1u) << o->name.toStdString();

    std::mt19937 random(20261217);
    auto pick = [&](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };

    // One step of a commit; returns whether it only adds or removes rows (no row moves).
    struct Op {
        const char* name;
        bool noMoves;
        std::function<void()> run;
    };
    const std::vector<Op> ops = {
        {"insert at the top", true,
         [&] {
             std::vector<Object> page;
             for (int i = 0, n = 1 + pick(5); i < n; ++i)
                 page.push_back(newStatus());
             list().insert(0, page);
         }},
        {"append at the bottom", true,
         [&] {
             std::vector<Object> page;
             for (int i = 0, n = 1 + pick(5); i < n; ++i)
                 page.push_back(newStatus());
             list().append(page);
         }},
        {"insert in the middle", true, [&] { list().insert(pick(int(list().count())), newStatus()); }},
        {"remove from the list", true,
         [&] {
             if (list().count())
                 list().remove(pick(int(list().count())));
         }},
        {"delete a status", true,
         [&] {
             auto all = allStatuses();
             if (!all.empty())
                 realm->remove(all[size_t(pick(int(all.size())))]);
         }},
        {"change a text", false,
         [&] {
             auto all = allStatuses();
             if (!all.empty())
                 all[size_t(pick(int(all.size())))].setValue(u"text", QStringLiteral("text %1 beta").arg(pick(4)));
         }},
        {"change likes", false,
         [&] {
             auto all = allStatuses();
             if (!all.empty())
                 all[size_t(pick(int(all.size())))].setValue(u"likeCount", pick(6));
         }},
        {"rename an author", false,
         [&] {
             Object u = users[size_t(pick(int(users.size())))];
             u.setValue(u"screenName", QStringLiteral("user%1").arg(pick(8)));
             u.setValue(u"name", QStringLiteral("User %1").arg(pick(20)));
         }},
        {"move within the list", false,
         [&] {
             if (list().count() < 2)
                 return;
             const int from = pick(int(list().count()));
             const Object o = list().at(from);
             list().remove(from);
             list().insert(pick(int(list().count()) + 1), o);
         }},
        {"the same status again at the top", false,
         [&] {
             if (list().count())
                 list().insert(0, list().at(pick(int(list().count()))));
         }},
        // A status listed twice in a row, then its first entry removed: in a result distinct by
        // id the status keeps its place, so nothing comes or goes.
        {"the same status again right below it", true,
         [&] {
             if (const int n = int(list().count())) {
                 const int at = pick(n);
                 list().insert(at + 1, list().at(at));
             }
         }},
        {"the first of a status listed twice in a row removed", true,
         [&] {
             const List l = list();
             for (int i = 0, start = pick(int(l.count())); i + 1 < int(l.count()); ++i) {
                 const int at = (start + i) % (int(l.count()) - 1);
                 if (l.at(at) == l.at(at + 1)) {
                     list().remove(at);
                     return;
                 }
             }
         }},
        {"retweet or not", false,
         [&] {
             auto all = allStatuses();
             if (all.size() < 2)
                 return;
             Object s = all[size_t(pick(int(all.size())))];
             if (pick(2))
                 s.setLink(u"retweetedStatus", Object());
             else
                 s.setLink(u"retweetedStatus", all[size_t(pick(int(all.size())))]);
         }},
        {"a status outside the timeline", true, [&] { realm->add(newStatus()); }},
        {"clear and fill the list again", false,
         [&] {
             if (pick(8))
                 return;
             const auto kept = list().objects();
             list().removeAll();
             list().append(std::vector<Object>(kept.begin(), kept.begin() + kept.size() / 2));
         }},
    };

    int changedRowsKept = 0; // rows whose completeness was checked
    for (int step = 0; step < 300; ++step) {
        std::vector<std::vector<qint64>> before;
        std::vector<std::vector<QString>> valuesBefore;
        for (const auto& o : observed) {
            before.push_back(o->results.rowIds());
            valuesBefore.push_back(shownValues(o->results));
        }
        for (const auto& o : observed) {
            o->changes.clear();
            o->rowsAfter.clear();
        }
        // One to three operations in one commit, and now and then two commits in one delivery.
        QStringList names;
        bool noMoves = true;
        for (int commit = 0, commits = pick(4) == 0 ? 2 : 1; commit < commits; ++commit) {
            ASSERT_FALSE(realm->safeWrite([&] {
                for (int k = 0, n = 1 + pick(3); k < n; ++k) {
                    const Op& op = ops[size_t(pick(int(ops.size())))];
                    names << QString::fromLatin1(op.name);
                    noMoves = noMoves && op.noMoves;
                    op.run();
                }
            }));
        }
        realm->refresh();
        const std::string what = "step " + std::to_string(step) + ": " + names.join(QStringLiteral(", ")).toStdString();
        for (size_t i = 0; i < observed.size(); ++i) {
            Observed& o = *observed[i];
            const std::vector<qint64> now = o.results.rowIds();
            ASSERT_EQ(now, o.make().rowIds()) << o.name.toStdString() << ", " << what;
            // A commit's notification may come at the next write already: follow them one by one.
            std::vector<qint64> rows = before[i];
            for (size_t c = 0; c < o.changes.size(); ++c) {
                const CollectionChange& change = o.changes[c];
                const std::vector<qint64>& after = o.rowsAfter[c];
                ASSERT_EQ(change.kind, CollectionChange::Kind::Update);
                EXPECT_EQ(rowsAfterChange(rows, change, after), after) << o.name.toStdString() << ", " << what;
                ASSERT_EQ(change.modifications.size(), change.modificationsNew.size());
                for (qsizetype m = 0; m < change.modifications.size(); ++m)
                    EXPECT_EQ(rows[size_t(change.modifications[m])], after[size_t(change.modificationsNew[m])])
                        << o.name.toStdString() << ", " << what;
                rows = after;
            }
            EXPECT_EQ(rows, now) << o.name.toStdString() << ", " << what;
            if (o.changes.size() != 1)
                continue;
            const CollectionChange& change = o.changes[0];
            // Every row that stayed and shows other values now is reported as modified, once.
            const std::vector<QString> valuesNow = shownValues(o.results);
            QMultiHash<int, int> modified;
            for (qsizetype m = 0; m < change.modifications.size(); ++m)
                modified.insert(change.modifications[m], change.modificationsNew[m]);
            for (const auto& [oldIndex, newIndex] : keptRows(change, int(before[i].size()), int(now.size()))) {
                if (valuesBefore[i][size_t(oldIndex)] == valuesNow[size_t(newIndex)])
                    continue;
                ++changedRowsKept;
                EXPECT_EQ(modified.values(oldIndex), QList<int>{newIndex})
                    << o.name.toStdString() << ", " << what << ", row " << oldIndex << " "
                    << valuesBefore[i][size_t(oldIndex)].toStdString() << " -> "
                    << valuesNow[size_t(newIndex)].toStdString();
            }
            if (noMoves) {
                // Only rows that came or went are reported, and each once.
                const QSet<qint64> oldRows(before[i].begin(), before[i].end()), newRows(now.begin(), now.end());
                if (qsizetype(oldRows.size()) == qsizetype(before[i].size()) &&
                    qsizetype(newRows.size()) == qsizetype(now.size())) {
                    EXPECT_EQ(change.deletions.size(), (oldRows - newRows).size())
                        << o.name.toStdString() << ", " << what;
                    EXPECT_EQ(change.insertions.size(), (newRows - oldRows).size())
                        << o.name.toStdString() << ", " << what;
                }
            }
        }
    }
    EXPECT_GT(changedRowsKept, 100);
}

TEST_F(IncrementalChangesTest, AChangeOfALinkedAuthorIsAModificationInPlace) {
    Results rows = list().filter(QStringLiteral("TRUEPREDICATE")).distinct({QStringLiteral("id")});
    std::vector<CollectionChange> changes;
    NotificationToken token = rows.observe([&](const CollectionChange& c) { changes.push_back(c); });
    realm->refresh();
    ASSERT_EQ(changes.size(), 1u);
    const std::vector<qint64> before = rows.rowIds();
    ASSERT_FALSE(realm->safeWrite([&] { users[2].setValue(u"name", QStringLiteral("Renamed")); }));
    realm->refresh();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[1].insertions.isEmpty());
    EXPECT_TRUE(changes[1].deletions.isEmpty());
    QList<int> expected;
    for (int i = 0; i < int(before.size()); ++i)
        if (rows.at(i).link(u"user") == users[2])
            expected << i;
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(changes[1].modifications, expected);
    EXPECT_EQ(changes[1].modificationsNew, expected);
}

// A like or a rename leaves every row where it was: the rows it reached are modifications at their
// places, each entry of a status listed twice, none of a status the result leaves out.
TEST_F(IncrementalChangesTest, ALikeOrARenameIsAModificationOfEveryEntryItReachesAndNoOther) {
    const std::vector<std::pair<const char*, std::function<Results()>>> queries = {
        {"list, distinct",
         [&] { return list().filter(QStringLiteral("TRUEPREDICATE")).distinct({QStringLiteral("id")}); }},
        {"list, filtered",
         [&] { return list().filter(QStringLiteral("text CONTAINS %@"), {QStringLiteral("alpha")}); }},
        {"list, sorted and distinct",
         [&] {
             return list()
                 .filter(QStringLiteral("TRUEPREDICATE"))
                 .sorted(QStringLiteral("text"), false)
                 .distinct({QStringLiteral("id")});
         }},
        {"table, filtered and sorted",
         [&] {
             return realm->objects(QStringLiteral("Status"))
                 .filter(QStringLiteral("accountId == %@ AND text CONTAINS %@"), {kAccount, QStringLiteral("alpha")})
                 .sorted(QStringLiteral("text"));
         }},
    };
    // Statuses 3 and 10 are listed a second time at the top.
    ASSERT_FALSE(realm->safeWrite([&] { list().insert(0, std::vector<Object>{list().at(2), list().at(9)}); }));
    for (const auto& [name, make] : queries) {
        SCOPED_TRACE(name);
        Results rows = make();
        Recording recorded;
        NotificationToken token = recorded.follow(rows);
        realm->refresh();
        ASSERT_EQ(recorded.changes.size(), 1u);
        for (int round = 0; round < 3; ++round) {
            const std::vector<Object> all = allStatuses();
            // Status 10, listed twice; 21, which repeats the id of 16 (so distinct leaves it out); 3,
            // which the filter leaves out; then every status the filter leaves out; then an author.
            std::set<qint64> liked;
            Object renamed;
            ASSERT_FALSE(realm->safeWrite([&] {
                if (round == 2) {
                    renamed = users[3];
                    renamed.setValue(u"name", QStringLiteral("Renamed"));
                    return;
                }
                for (const Object& s : all)
                    if (s.string(u"text") == u"text beta 3" || s.string(u"text") == u"text alpha 10" ||
                        s.string(u"text") == u"text beta 21" || (round == 1 && s.string(u"text").contains(u"beta"))) {
                        Object copy = s;
                        copy.setValue(u"likeCount", 100 + round);
                        liked.insert(s.rowId());
                    }
            }));
            realm->refresh();
            ASSERT_EQ(recorded.changes.size(), size_t(round + 2));
            const CollectionChange& change = recorded.changes.back();
            EXPECT_TRUE(change.insertions.isEmpty());
            EXPECT_TRUE(change.deletions.isEmpty());
            QList<int> expected;
            for (int i = 0; i < int(rows.count()); ++i) {
                const Object row = rows.at(i);
                if (liked.count(row.rowId()) || (!renamed.isNull() && row.link(u"user") == renamed))
                    expected << i;
            }
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_EQ(change.modifications, expected);
            EXPECT_EQ(change.modificationsNew, expected);
        }
    }
}

} // namespace

namespace {

TEST_F(IncrementalChangesTest, TheFirstRowsReadAloneAreThoseOfTheWholeResult) {
    ASSERT_FALSE(realm->safeWrite([&] {
        std::vector<Object> page;
        for (int i = 0; i < 400; ++i)
            page.push_back(newStatus());
        list().insert(0, page);
    }));
    const auto make = [&] {
        return list()
            .filter(QStringLiteral("text CONTAINS %@"), {QStringLiteral("alpha")})
            .distinct({QStringLiteral("id")});
    };
    const std::vector<qint64> whole = make().rowIds();
    ASSERT_GT(whole.size(), 200u);
    for (qsizetype first : {qsizetype(0), qsizetype(29), qsizetype(63), qsizetype(200), qsizetype(whole.size()) - 1}) {
        const Results rows = make();
        for (qsizetype i = 0; i <= first; ++i)
            ASSERT_EQ(rows.at(i).rowId(), whole[size_t(i)]) << i;
        EXPECT_TRUE(rows.at(qsizetype(whole.size())).isNull());
        EXPECT_EQ(rows.rowIds(), whole);
    }
}

// A writer's handle that has not read the timeline takes entries near its head one by one, not the
// whole list: the list and the change sets come out as when the list is read whole.
TEST_F(IncrementalChangesTest, EntriesNearTheHeadOfAListNotReadGiveTheListAndChangesOfAWholeRead) {
    using Ids = std::vector<qint64>;
    const auto moved = [](qsizetype from, qsizetype to) {
        return [from, to](List l) {
            const Object o = l.at(from);
            ASSERT_TRUE(l.remove(from));
            ASSERT_TRUE(l.insert(to, o));
        };
    };
    const auto expectMoved = [](size_t from, size_t to) {
        return [from, to](Ids& ids) {
            const qint64 id = ids[from];
            ids.erase(ids.begin() + qsizetype(from));
            ids.insert(ids.begin() + qsizetype(to), id);
        };
    };
    struct Case {
        const char* name;
        std::function<void(List)> edit;
        std::function<void(Ids&)> expect;
    };
    const std::vector<Case> cases = {
        {"the newest taken off and put back on top", moved(0, 0), [](Ids&) {}},
        {"the newest taken off", [](List l) { ASSERT_TRUE(l.remove(0)); }, [](Ids& ids) { ids.erase(ids.begin()); }},
        {"the third moved to the top", moved(2, 0), expectMoved(2, 0)},
        {"the newest moved below the head", moved(0, 3), expectMoved(0, 3)},
        {"an entry past those read alone moved to the top", moved(40, 0), expectMoved(40, 0)},
    };
    Results entries = list().asResults();
    Results distinct = list().filter(QStringLiteral("TRUEPREDICATE")).distinct({QStringLiteral("id")});
    std::vector<CollectionChange> entryChanges, distinctChanges;
    NotificationToken t1 = entries.observe([&](const CollectionChange& c) { entryChanges.push_back(c); });
    NotificationToken t2 = distinct.observe([&](const CollectionChange& c) { distinctChanges.push_back(c); });
    realm->refresh();
    for (const Case& c : cases) {
        const Ids entriesBefore = entries.rowIds(), distinctBefore = distinct.rowIds();
        Ids expected = entriesBefore;
        c.expect(expected);
        entryChanges.clear();
        distinctChanges.clear();
        std::thread writer([&] {
            RealmRef r = reopen();
            ASSERT_FALSE(
                r->safeWrite([&] { c.edit(r->object(QStringLiteral("Timeline"), kAccount).list(u"statuses")); }));
        });
        writer.join();
        realm->refresh();
        EXPECT_EQ(entries.rowIds(), expected) << c.name;
        EXPECT_EQ(entries.rowIds(), list().asResults().rowIds()) << c.name;
        EXPECT_EQ(distinct.rowIds(),
                  list().filter(QStringLiteral("TRUEPREDICATE")).distinct({QStringLiteral("id")}).rowIds())
            << c.name;
        // The rows the change set leads to (none comes where the rows stay as they were).
        const auto followed = [](const Ids& before, const std::vector<CollectionChange>& changes, const Ids& now) {
            return changes.empty() ? before : rowsAfterChange(before, changes[0], now);
        };
        ASSERT_LE(entryChanges.size(), 1u) << c.name;
        ASSERT_LE(distinctChanges.size(), 1u) << c.name;
        EXPECT_EQ(followed(entriesBefore, entryChanges, entries.rowIds()), entries.rowIds()) << c.name;
        EXPECT_EQ(followed(distinctBefore, distinctChanges, distinct.rowIds()), distinct.rowIds()) << c.name;
    }

    // Past the end of a short or empty list not read yet, of objects and of values.
    Object other = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("other"));
    realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("empty"));
    Object tagged = makeStatus(kAccount, 900, QString());
    ASSERT_FALSE(realm->safeWrite([&] {
        other.list(u"statuses").append(std::vector<Object>{newStatus(), newStatus()});
        tagged = realm->add(tagged);
        tagged.list(u"tags").append(QStringLiteral("first"));
        tagged.list(u"tags").append(QStringLiteral("second"));
    }));
    std::thread reader([&] {
        RealmRef r = reopen();
        const List statuses = r->object(QStringLiteral("Timeline"), QStringLiteral("other")).list(u"statuses");
        EXPECT_FALSE(statuses.isEmpty());
        EXPECT_TRUE(r->object(QStringLiteral("Timeline"), QStringLiteral("empty")).list(u"statuses").isEmpty());
        EXPECT_FALSE(statuses.at(1).isNull());
        EXPECT_TRUE(statuses.at(2).isNull());
        const List tags =
            r->objects(QStringLiteral("Status")).filter(QStringLiteral("id == '900'")).first().list(u"tags");
        EXPECT_EQ(tags.valueAt(1), QVariant(QStringLiteral("second")));
        EXPECT_FALSE(tags.valueAt(2).isValid());
        EXPECT_FALSE(r->safeWrite([&] { EXPECT_FALSE(List(statuses).remove(5)); }));
    });
    reader.join();
}

} // namespace

namespace {

// A commit that changes more rows than are looked up one by one: the rows that hold them and their
// new sort values are read in one query each.
// A result observed on a thread with an event loop is first read whole on a worker; its first
// delivery takes that read, brought up to the commits made since by any thread (before, during or
// after the worker's read), or reads it again. Whatever the order, the rows delivered are those of
// the list read by hand, and the changes that follow lead from them to the next rows.
TEST_F(IncrementalChangesTest, AFirstDeliveryReadOnAWorkerGivesTheRowsOfAFullEvaluation) {
    const auto make = [&] {
        return list()
            .filter(QStringLiteral("text CONTAINS %@"), {QStringLiteral("alpha")})
            .distinct({QStringLiteral("id")});
    };
    // Read from the list's rows one by one, not through any query the store may have kept.
    const auto evaluatedByHand = [&] {
        std::vector<qint64> ids;
        QSet<qint64> seen;
        const List statuses = list();
        for (qsizetype i = 0; i < statuses.count(); ++i) {
            const Object s = statuses.at(i);
            if (s.value(u"text").toString().contains(u"alpha") && !seen.contains(s.integer(u"id"))) {
                seen.insert(s.integer(u"id"));
                ids.push_back(s.rowId());
            }
        }
        return ids;
    };
    const auto commitElsewhere = [this](int round) {
        RealmRef r = reopen();
        ASSERT_FALSE(r->safeWrite([&] {
            List statuses = r->object(QStringLiteral("Timeline"), kAccount).list(u"statuses");
            statuses.remove(qsizetype(round % 5));
            Object s = makeStatus(kAccount, 5000 + round, QStringLiteral("alpha late %1").arg(round));
            statuses.insert(0, std::vector<Object>{r->add(s)});
        }));
    };
    const auto onAnotherThread = [&](int round) { std::thread(commitElsewhere, round).join(); };
    for (int round = 0; round < 12; ++round) {
        Results rows = make();
        Recording recorded;
        NotificationToken token = recorded.follow(rows);
        const auto& changes = recorded.changes;
        const auto& after = recorded.after;
        // The other thread's commit lands before the worker reads, while it reads, or after.
        if (round % 3 == 0)
            onAnotherThread(round);
        std::thread during;
        if (round % 3 == 1)
            during = std::thread(commitElsewhere, round);
        const bool delivered = spinUntil([&] { return !changes.empty(); });
        if (during.joinable())
            during.join();
        ASSERT_TRUE(delivered) << round;
        if (round % 3 == 2)
            onAnotherThread(round);
        spinUntil([&] { return rows.rowIds() == evaluatedByHand() && after.back() == rows.rowIds(); });
        ASSERT_EQ(changes.front().kind, CollectionChange::Kind::Initial) << round;
        EXPECT_EQ(rows.rowIds(), evaluatedByHand()) << round;
        for (size_t i = 1; i < changes.size(); ++i)
            EXPECT_EQ(rowsAfterChange(after[i - 1], changes[i], after[i]), after[i]) << round;
    }
}

TEST_F(IncrementalChangesTest, ACommitThatChangesManyRowsGivesTheRowsOfAFullEvaluation) {
    const auto make = [&] {
        return list().filter(QStringLiteral("likeCount >= 1")).sorted(QStringLiteral("likeCount"), false);
    };
    Results rows = make();
    Recording recorded;
    NotificationToken token = recorded.follow(rows);
    const auto& changes = recorded.changes;
    const auto& after = recorded.after;
    realm->refresh();
    ASSERT_EQ(changes.size(), 1u);
    for (int round = 0; round < 4; ++round) {
        const std::vector<qint64> before = rows.rowIds();
        ASSERT_FALSE(realm->safeWrite([&] {
            std::vector<Object> all = allStatuses();
            for (size_t i = 0; i < all.size(); i += 2)
                all[i].setValue(u"likeCount", qint64((i / 2 + round) % 6));
            users[size_t(round)].setValue(u"name", QStringLiteral("Renamed %1").arg(round));
        }));
        realm->refresh();
        ASSERT_EQ(changes.size(), size_t(round + 2));
        const CollectionChange& change = changes.back();
        EXPECT_EQ(rows.rowIds(), make().rowIds());
        EXPECT_EQ(rowsAfterChange(before, change, after.back()), after.back());
        for (qsizetype m = 0; m < change.modifications.size(); ++m)
            EXPECT_EQ(before[size_t(change.modifications[m])], after.back()[size_t(change.modificationsNew[m])]);
    }
}

} // namespace
