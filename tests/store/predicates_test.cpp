/*
 * Runs predicate strings through the store's filter() and compares the ids of the rows that come
 * back with lists written out by hand. The fixture writes the same statuses before each test, and
 * a helper applies one predicate to them and returns the ids in ascending idValue order, so an
 * expected list must be ascending too. The tests cover predicates with plain values, predicates
 * whose arguments are stored objects or results, and malformed predicates, which must report an
 * error as well as match nothing.
 */
#include "StoreFixture.h"

using namespace storetest;

namespace {

// Statuses whose texts and authors hold the characters SQL treats specially, so that a predicate
// that spliced its arguments into SQL, or used LIKE for CONTAINS, would match the wrong rows.
class PredicatesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The texts are UTF-8 bytes, since some names are not ASCII, and go through fromUtf8
        // below. A null `reply` leaves the property unset, which the nil cases depend on: in
        // account a, statuses 1, 3 and 8 have none.
        struct Row {
            qint64 id;
            const char* account;
            const char* text;
            const char* author;
            const char* screenName;
            const char* reply;
        };
        // Several rows differ by just what a wrong match would blur. BEGINSWITH "100%" must find 1
        // and not 2, which a wildcard % would also let in; "under_score" must find 6 and not 7,
        // which a wildcard _ would also let in. Changing a row or adding one shifts the expected
        // lists of many cases.
        const Row rows[] = {
            {1, "a", "100% sure", "Alice", "alice", nullptr},
            {2, "a", "100 percent", "Bob", "bob_b", "1"},
            {3, "a", "it's quoted", "O'Brien", "obrien", nullptr},
            {4, "a", "say \"hi\"", "Zoë", "zoe", "3"},
            {5, "b", "'; DROP TABLE c_Status; --", "Mallory", "mallory", nullptr},
            {6, "b", "under_score", "Ünal", "unal", nullptr},
            {7, "b", "underXscore", "bob", "BOBX", nullptr},
            {8, "a", "SELECT * FROM x", "Eve", "eve%", nullptr},
        };
        // safeWrite returns something that tests true on failure, hence ASSERT_FALSE. A fatal
        // failure in SetUp makes gtest skip the test body, so no case runs against a half-filled
        // store.
        ASSERT_FALSE(realm->safeWrite([&] {
            Object quotedSource;
            for (const Row& r : rows) {
                // Each author gets the id 100 + status id, so status 3 is by user "103", the id
                // the key path cases look for.
                Object s = makeStatus(QString::fromUtf8(r.account), r.id, QString::fromUtf8(r.text),
                                      makeUser(QString::number(100 + r.id), QString::fromUtf8(r.author),
                                               QString::fromUtf8(r.screenName)));
                if (r.reply)
                    s.setValue(u"inReplyToStatusId", QString::fromUtf8(r.reply));
                // The quoted status is stored as a ninth row, which the final count of 9 includes.
                // Its account "q" keeps it out of query(). As its author is also user 103,
                // `user.id == 103 OR quotedStatus.user.id == 103` finds 3 by its own author and 2
                // through the quote.
                if (r.id == 2) // status 2 quotes a copy of status 3's author's tweet
                    s.setLink(u"quotedStatus", makeStatus(QStringLiteral("q"), 30, QStringLiteral("inner"),
                                                          makeUser(QStringLiteral("103"), QStringLiteral("O'Brien"),
                                                                   QStringLiteral("obrien"))));
                if (r.id == 6)
                    s.list(u"entities").append(makeEntity(0, 5, QStringLiteral("under")));
                // The other rows never set the flag, and `likedByMe = false` must still find 5 and
                // 6 in account b: an unset flag has to compare as false.
                if (r.id == 7)
                    s.setValue(u"likedByMe", true);
                realm->add(s);
            }
        }));
    }

    QStringList query(const QString& predicate, const QList<Arg>& args) {
        // Chained filters narrow each other, so the quoted status 30 is gone whatever the
        // predicate says; without the first one, TRUEPREDICATE and `id != %@` would return it as
        // well.
        Results r = realm->objects(QStringLiteral("Status"))
                        .filter(QStringLiteral("accountId != 'q'"))
                        .filter(predicate, args)
                        .sorted(QStringLiteral("idValue"));
        // A rejected predicate gives an empty result, which would pass for a case that expects no
        // rows, so the error is checked on its own. It is an EXPECT because gtest's ASSERT macros
        // need a function returning void.
        EXPECT_TRUE(r.error().isEmpty()) << predicate.toStdString() << ": " << r.error().toStdString();
        return ids(r);
    }
};

TEST_F(PredicatesTest, MatchTheRightRows) {
    const QString pct = QStringLiteral("%");
    // `inReplyToStatusId != "1"` expects the rows without a reply too, where a bare SQL <> would
    // drop NULLs: only status 2 is left out. [c] ignores case but keeps marks, and [cd] ignores
    // both, so "un" finds "Ünal" and "*E" finds Alice, Zoë and Eve. In LIKE, ? stands for one
    // character and * for any run.
    const struct Case {
        const char* predicate;
        QList<Arg> args;
        QStringList expected;
    } cases[] = {
        {"id == %@", {QStringLiteral("3")}, {"3"}},
        {"id = %@ AND accountId == %@", {QStringLiteral("3"), QStringLiteral("a")}, {"3"}},
        {"accountId == %@ AND id == %@", {QStringLiteral("b"), QStringLiteral("3")}, {}},
        {"id != %@", {QStringLiteral("1")}, {"2", "3", "4", "5", "6", "7", "8"}},
        {"idValue < %@", {qint64(3)}, {"1", "2"}},
        {"idValue > %@ AND idValue <= 7", {qint64(5)}, {"6", "7"}},
        {"idValue >= 7 OR idValue = 1", {}, {"1", "7", "8"}},
        {"NOT (accountId == 'a')", {}, {"5", "6", "7"}},
        {"!(idValue > 1)", {}, {"1"}},
        {"id IN %@", {QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("nope")}}, {"2", "5"}},
        {"idValue IN {1, 8}", {}, {"1", "8"}},
        // Literal text: SQL wildcards, quotes and keywords match only themselves.
        {"text CONTAINS %@", {pct}, {"1"}},
        {"text CONTAINS %@", {QStringLiteral("_")}, {"5", "6"}}, // "c_Status" and "under_score"
        {"text CONTAINS[c] %@", {QStringLiteral("'")}, {"3", "5"}},
        {"text == %@", {QStringLiteral("'; DROP TABLE c_Status; --")}, {"5"}},
        {"text CONTAINS %@", {QStringLiteral("\"hi\"")}, {"4"}},
        {"text BEGINSWITH %@", {QStringLiteral("SELECT * ")}, {"8"}},
        {"text BEGINSWITH %@", {QStringLiteral("100%")}, {"1"}},
        {"text ENDSWITH %@", {QStringLiteral("score")}, {"6", "7"}},
        {"user.screenName ENDSWITH %@", {pct}, {"8"}},
        {"text LIKE %@", {QStringLiteral("under?score")}, {"6", "7"}},
        {"text LIKE %@", {QStringLiteral("under_score")}, {"6"}},
        {"text LIKE[c] %@", {QStringLiteral("*PERCENT")}, {"2"}},
        {"text LIKE %@", {QStringLiteral("100%*")}, {"1"}},
        // Case and diacritics.
        {"user.name CONTAINS[c] %@", {QStringLiteral("BOB")}, {"2", "7"}},
        {"user.name CONTAINS %@", {QStringLiteral("Bob")}, {"2"}},
        {"user.name ==[c] %@", {QStringLiteral("ZOË")}, {"4"}},
        {"user.name BEGINSWITH[cd] %@", {QStringLiteral("un")}, {"6"}},
        {"user.screenName LIKE[c] %@", {QStringLiteral("bob*")}, {"2", "7"}},
        // A text between stars, or none, is compared as a text: its case and marks as the pattern's.
        {"user.screenName LIKE[c] %@", {QStringLiteral("*OB*")}, {"2", "3", "7"}},
        {"user.screenName LIKE %@", {QStringLiteral("*OB*")}, {"7"}},
        {"user.name LIKE[c] %@", {QStringLiteral("*Ë")}, {"4"}},
        {"user.name LIKE[cd] %@", {QStringLiteral("*E")}, {"1", "4", "8"}},
        {"user.name LIKE[c] %@", {QStringLiteral("ünal")}, {"6"}},
        {"user.name LIKE %@", {QStringLiteral("ünal")}, {}},
        {"text LIKE %@", {QStringLiteral("*.*")}, {}},
        {"text LIKE %@", {QStringLiteral("*")}, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"text CONTAINS[c] %@ || user.name CONTAINS[c] %@", {QStringLiteral("x"), QStringLiteral("x")}, {"7", "8"}},
        // Key paths through links, nil and flags.
        {"user.id == %@", {QStringLiteral("103")}, {"3"}},
        {"accountId == %@ AND (user.id == %@ OR quotedStatus.user.id == %@)",
         {QStringLiteral("a"), QStringLiteral("103"), QStringLiteral("103")},
         {"2", "3"}},
        {"quotedStatus != nil", {}, {"2"}},
        {"quotedStatus = nil && retweetedStatus == nil && idValue < 3", {}, {"1"}},
        {"inReplyToStatusId == nil AND accountId == 'a'", {}, {"1", "3", "8"}},
        {"inReplyToStatusId != %@", {QStringLiteral("1")}, {"1", "3", "4", "5", "6", "7", "8"}},
        {"likedByMe == YES", {}, {"7"}},
        {"likedByMe = false AND accountId = 'b'", {}, {"5", "6"}},
        {"ANY entities.text == %@", {QStringLiteral("under")}, {"6"}},
        {"entities.text BEGINSWITH 'und'", {}, {"6"}},
        {"TRUEPREDICATE", {}, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"FALSEPREDICATE OR idValue == 2", {}, {"2"}},
    };
    // A mismatch does not end the loop, so one run reports every failing case, each with its
    // predicate.
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& e : c.expected)
            expected << e;
        EXPECT_EQ(query(QString::fromUtf8(c.predicate), c.args), expected) << c.predicate;
    }
    // Nothing was dropped by the texts above.
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 9);
}

TEST_F(PredicatesTest, ObjectArguments) {
    Results mentions =
        realm->objects(QStringLiteral("Entity")).filter(QStringLiteral("text == %@"), {QStringLiteral("under")});
    // A whole result serves as the right side of IN: a status matches when one of its entities is
    // among `mentions`, here the one appended to status 6.
    EXPECT_EQ(query(QStringLiteral("ANY entities IN %@"), {mentions}), QStringList{"6"});
    Object bob = realm->objects(QStringLiteral("User")).filter(QStringLiteral("screenName == 'bob_b'")).first();
    ASSERT_FALSE(bob.isNull());
    // The match is by object, not by name: status 7's author is called "bob" but is another user,
    // so only 2 is expected.
    EXPECT_EQ(query(QStringLiteral("user == %@"), {bob}), QStringList{"2"});
    EXPECT_EQ(query(QStringLiteral("user IN %@"), {std::vector<Object>{bob}}), QStringList{"2"});
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("a"));
    ASSERT_FALSE(realm->safeWrite([&] {
        // `idValue <= 2` picks statuses 1 and 2; the quoted one has 30 and stays out.
        timeline.list(u"statuses")
            .append(realm->objects(QStringLiteral("Status")).filter(QStringLiteral("idValue <= 2")).objects());
    }));
    // Only the timeline's `statuses` list was written, so `timelines` has to follow that link
    // backwards from each status. Statuses 3, 4 and 8 carry account a themselves but are not in
    // the list, and must not match.
    EXPECT_EQ(query(QStringLiteral("ANY timelines.accountId == 'a'"), {}), (QStringList{"1", "2"}));
    // A filtered list keeps the list's order.
    EXPECT_EQ(ids(timeline.list(u"statuses").filter(QStringLiteral("user.name CONTAINS[c] 'o'"))), QStringList{"2"});
}

TEST_F(PredicatesTest, BadPredicatesGiveAnEmptyResultWithAnError) {
    // In order: an unknown property, a missing operand, a dangling AND, an unclosed bracket, an
    // unknown property behind a link, a second placeholder with no argument for it, an unknown
    // operator, and a text operator on a number.
    const char* const bad[] = {"nosuch == 1",        "id ==",        "id == %@ AND", "(id == '1'",
                               "user.nosuch == 'x'", "text > %@ %@", "id ~= 'x'",    "likeCount CONTAINS 'x'"};
    for (const char* p : bad) {
        Results r = realm->objects(QStringLiteral("Status")).filter(QString::fromUtf8(p), {QStringLiteral("x")});
        // The table holds nine rows, so a count of 0 shows that a bad predicate does not fall back
        // to matching everything; the error then tells it apart from a valid predicate that
        // matches nothing.
        EXPECT_EQ(r.count(), 0) << p;
        EXPECT_FALSE(r.error().isEmpty()) << p;
    }
}

} // namespace
