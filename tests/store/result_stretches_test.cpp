// An observed result follows a commit by writing again only the stretch of its rows between the
// first and the last row that leaves or joins, in the tracker, in the rows the result hands out
// and in the baseline of the next delivery. Sequences of commits at the top, the bottom and the
// middle of a long list, each checked against a full evaluation after every commit: a stretch
// taken one row too short or too long, or a baseline left behind, shows in the rows or in the
// change set of a later commit.

#include "StoreFixture.h"

using namespace storetest;

namespace {

const QString kStretchAccount = QStringLiteral("stretches");

class ResultStretchesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        timeline = realm->getOrCreate(QStringLiteral("Timeline"), kStretchAccount);
        ASSERT_FALSE(realm->safeWrite([&] { list().append(page(300)); }));
    }

    List list() { return timeline.list(u"statuses"); }

    std::vector<Object> page(int n) {
        std::vector<Object> statuses;
        for (int i = 0; i < n; ++i) {
            const qint64 id = nextId++;
            // Every ninth status repeats the id of one listed before it: a distinct collision.
            Object s = makeStatus(kStretchAccount, id % 9 == 0 ? id - 4 : id, QStringLiteral("text %1").arg(id));
            s.setValue(u"likeCount", id % 7);
            statuses.push_back(s);
        }
        return statuses;
    }

    void removeAt(qsizetype from, int n) {
        for (int i = 0; i < n && from < list().count(); ++i)
            list().remove(from);
    }

    Object timeline;
    qint64 nextId = 1;
};

// One commit of a sequence; `readFirst`: this thread reads the rows after its write and before the
// delivery, so the rows handed out are read again from the store.
struct Commit {
    const char* what;
    std::function<void()> write;
    bool readFirst = false;
};

TEST_F(ResultStretchesTest, EveryCommitOfASequenceGivesTheRowsAndChangeSetOfAFullEvaluation) {
    const std::vector<std::pair<const char*, std::vector<Commit>>> sequences = {
        {"pages on top, then taken again",
         {{"50 on top", [&] { list().insert(0, page(50)); }},
          {"200 on top", [&] { list().insert(0, page(200)); }},
          {"1 on top", [&] { list().insert(0, page(1)); }},
          {"201 off the top", [&] { removeAt(0, 201); }},
          {"400 on top", [&] { list().insert(0, page(400)); }}}},
        {"pages at the bottom, then taken again",
         {{"50 below", [&] { list().append(page(50)); }},
          {"300 below", [&] { list().append(page(300)); }},
          {"60 off the bottom", [&] { removeAt(list().count() - 60, 60); }}}},
        {"top and bottom in one commit",
         {{"5 on top, 5 below",
           [&] {
               list().insert(0, page(5));
               list().append(page(5));
           }},
          {"3 off the top, 3 off the bottom",
           [&] {
               removeAt(0, 3);
               removeAt(list().count() - 3, 3);
           }}}},
        {"near the top, near the bottom, in the middle",
         {{"one at 10", [&] { list().insert(10, page(1)); }},
          {"one 10 from the end", [&] { list().insert(list().count() - 10, page(1)); }},
          {"20 off the middle", [&] { removeAt(140, 20); }},
          {"one off near the top, one on near the bottom",
           [&] {
               removeAt(2, 1);
               list().insert(list().count() - 2, page(1));
           }}}},
        {"updates that move rows of a sorted result, and deletions",
         {{"likes at the top and the bottom",
           [&] {
               list().at(0).setValue(u"likeCount", 6);
               list().at(list().count() - 1).setValue(u"likeCount", 0);
           }},
          {"a text in the middle", [&] { list().at(150).setValue(u"text", QStringLiteral("changed")); }},
          {"statuses deleted at the top, the middle, the bottom",
           [&] {
               const Object top = list().at(0), middle = list().at(150), bottom = list().at(list().count() - 1);
               realm->remove(top);
               realm->remove(middle);
               realm->remove(bottom);
           }}}},
        {"pages followed, then a list written whole (the baseline's change)",
         {{"20 on top", [&] { list().insert(0, page(20)); }},
          {"10 off the bottom", [&] { removeAt(list().count() - 10, 10); }},
          {"cleared and filled with its first half",
           [&] {
               const std::vector<Object> kept = list().objects();
               list().removeAll();
               list().append(std::vector<Object>(kept.begin(), kept.begin() + qsizetype(kept.size() / 2)));
           }},
          {"20 on top again", [&] { list().insert(0, page(20)); }}}},
        {"rows read on the writing thread before the delivery",
         {{"30 on top, read first", [&] { list().insert(0, page(30)); }, true},
          {"30 on top", [&] { list().insert(0, page(30)); }},
          {"30 off the top, read first", [&] { removeAt(0, 30); }, true},
          {"a like below, read first", [&] { list().at(100).setValue(u"likeCount", 5); }, true},
          {"30 off the top", [&] { removeAt(0, 30); }}}},
    };
    struct Observed {
        const char* name;
        std::function<Results()> make;
        Results rows;
        NotificationToken token;
        std::vector<CollectionChange> changes;
        std::vector<std::vector<qint64>> rowsAfter;
    };
    const std::vector<std::pair<const char*, std::function<Results()>>> queries = {
        {"the list distinct by id",
         [&] { return list().filter(QStringLiteral("TRUEPREDICATE")).distinct({QStringLiteral("id")}); }},
        {"the list sorted by likes", [&] { return list().asResults().sorted(QStringLiteral("likeCount"), false); }},
        {"the table sorted by likes",
         [&] { return realm->objects(QStringLiteral("Status")).sorted(QStringLiteral("likeCount"), true); }},
    };
    for (const auto& [sequence, commits] : sequences) {
        std::vector<std::unique_ptr<Observed>> observed;
        for (const auto& [name, make] : queries) {
            auto o = std::make_unique<Observed>();
            o->name = name;
            o->make = make;
            o->rows = make();
            Observed* raw = o.get();
            o->token = o->rows.observe([raw](const CollectionChange& c) {
                raw->changes.push_back(c);
                raw->rowsAfter.push_back(raw->rows.rowIds());
            });
            observed.push_back(std::move(o));
        }
        realm->refresh();
        for (const Commit& commit : commits) {
            const std::string what = std::string(sequence) + ", " + commit.what;
            std::vector<std::vector<qint64>> before;
            for (const auto& o : observed) {
                before.push_back(o->rows.rowIds());
                o->changes.clear();
                o->rowsAfter.clear();
            }
            ASSERT_FALSE(realm->safeWrite([&] { commit.write(); })) << what;
            if (commit.readFirst) {
                for (const auto& o : observed)
                    ASSERT_EQ(o->rows.rowIds(), o->make().rowIds()) << o->name << ", " << what;
            }
            realm->refresh();
            for (size_t i = 0; i < observed.size(); ++i) {
                const Observed& o = *observed[i];
                const std::vector<qint64> now = o.rows.rowIds();
                ASSERT_EQ(now, std::vector<qint64>(o.make().rowIds())) << o.name << ", " << what;
                std::vector<qint64> rows = before[i];
                for (size_t c = 0; c < o.changes.size(); ++c) {
                    ASSERT_EQ(rowsAfterChange(rows, o.changes[c], o.rowsAfter[c]), o.rowsAfter[c])
                        << o.name << ", " << what;
                    rows = o.rowsAfter[c];
                }
                EXPECT_EQ(rows, now) << o.name << ", " << what;
            }
        }
    }
}

// The sequence itself, against a vector given the same replacements: at either end, in the
// middle, growing past its room and shrinking to nothing.
TEST(DoubleEndedVectorTest, ReplacementsGiveWhatAVectorGives) {
    struct Replacement {
        const char* what;
        size_t at, count, n; // `at` counted from the end when `fromEnd`
        bool fromEnd = false;
    };
    const std::vector<Replacement> replacements = {
        {"into an empty one", 0, 0, 3},
        {"on top", 0, 0, 40},
        {"below", 0, 0, 25, true},
        {"one in the middle", 30, 0, 1},
        {"off the top", 0, 10, 0},
        {"off the bottom", 5, 5, 0, true},
        {"grown in the middle", 20, 2, 9},
        {"shrunk near the end", 8, 6, 2, true},
        {"on top past its room", 0, 0, 500},
        {"below past its room", 0, 0, 700, true},
        {"all of it", 0, 0, 0},
    };
    DoubleEndedVector<qint64> ours;
    std::vector<qint64> theirs;
    qint64 next = 1;
    for (const Replacement& r : replacements) {
        const size_t at = r.fromEnd ? theirs.size() - r.at : r.at;
        const size_t count = std::string_view(r.what) == "all of it" ? theirs.size() : r.count;
        std::vector<qint64> values;
        for (size_t i = 0; i < r.n; ++i)
            values.push_back(next++);
        ours.replace(at, count, values.data(), values.size());
        theirs.erase(theirs.begin() + qsizetype(at), theirs.begin() + qsizetype(at + count));
        theirs.insert(theirs.begin() + qsizetype(at), values.begin(), values.end());
        ASSERT_EQ(std::vector<qint64>(ours), theirs) << r.what;
        const DoubleEndedVector<qint64> copy = ours;
        ASSERT_EQ(copy, ours) << r.what;
    }
}

} // namespace
