/*
 * Checks that a column's kind survives being reduced to a stored row and rebuilt from it. The
 * storage tests make a Column from a ColumnType, add it to a realm inside safeWrite and let
 * columnType() work the kind out again from the type number and the linked list or search. The
 * other tests look at the values themselves: the default kind, when two kinds are equal and hash
 * alike, and where a title comes from. The two helpers build unstored lists and searches, so each
 * test decides what reaches the store.
 */
#include "model/Column.h"
#include "model/ModelFixtures.h"

#include <QSet>

using namespace nuvra;
using namespace nuvra::model;
using namespace nuvra::model::testing;

namespace {

TwitterList list(const char* id, const char* name) {
    TwitterList list = TwitterList::make();
    list.setId(QString::fromLatin1(id));
    list.setName(QString::fromLatin1(name));
    return list;
}

// The query doubles as the name, so searches made with different queries differ in both fields.
TwitterSavedSearch search(const char* id, const char* query) {
    TwitterSavedSearch search = TwitterSavedSearch::make();
    search.setId(QString::fromLatin1(id));
    search.setQuery(QString::fromLatin1(query));
    search.setName(QString::fromLatin1(query));
    return search;
}

TEST(Columns, StoredColumnReadsBackAsItsKind) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    const TwitterList qt = list("7", "Qt");
    // The position in this vector is the expected type number: 5 is the list kind, 6 the saved
    // search, 10 to 12 the media timelines. Inserting or reordering an entry shifts the later
    // numbers and breaks the literal indexes used below.
    const std::vector<ColumnType> kinds = {
        ColumnType::plain(ColumnType::Kind::hometimeline),
        ColumnType::plain(ColumnType::Kind::mentions),
        ColumnType::plain(ColumnType::Kind::messages),
        ColumnType::plain(ColumnType::Kind::search),
        ColumnType::plain(ColumnType::Kind::likes),
        ColumnType::ofList(qt),
        ColumnType::ofSavedSearch(search("3", "#qt")),
        ColumnType::plain(ColumnType::Kind::profile),
        ColumnType::plain(ColumnType::Kind::filters),
        ColumnType::plain(ColumnType::Kind::bookmarks),
        ColumnType::ofMediaTimeline(MediaTimeline::homeTimeline()),
        ColumnType::ofMediaTimeline(MediaTimeline::ofList(list("8", "Other"))),
        ColumnType::ofMediaTimeline(MediaTimeline::ofSavedSearch(search("4", "cats"))),
    };
    std::vector<Column> stored;
    // safeWrite returns an optional error, so an empty result means that the write went through.
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         for (const ColumnType& kind : kinds)
                             stored.emplace_back(realm->add(Column::make(kind).object()));
                     })
                     .has_value());
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i].typeId(), qint64(i));
        const std::optional<ColumnType> back = stored[i].columnType();
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, kinds[i]);
        EXPECT_EQ(qHash(*back), qHash(kinds[i]));
        EXPECT_EQ(back->title(), kinds[i].title());
        EXPECT_TRUE(stored[i].showRetweets());
        EXPECT_FALSE(stored[i].lastReadId().has_value());
    }
    // A media timeline of the home timeline needs no link, while number 11 must bring its list
    // along.
    EXPECT_TRUE(stored[10].twitterList().isNull());
    EXPECT_EQ(stored[11].twitterList().id(), QStringLiteral("8"));
    EXPECT_EQ(stored[0].columnType()->title(), QStringLiteral("Timeline"));
    EXPECT_EQ(stored[12].columnType()->icon().name, QStringLiteral("sparkles.rectangle.stack"));
}

TEST(Columns, AColumnOfAStoredListHoldsItsOwnCopy) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    TwitterList stored;
    ASSERT_FALSE(realm->safeWrite([&] { stored = TwitterList(realm->add(list("7", "Qt").object())); }).has_value());
    Column column;
    ASSERT_FALSE(
        realm->safeWrite([&] { column = Column(realm->add(Column::make(ColumnType::ofList(stored)).object())); })
            .has_value());
    // Both rows carry id 7 and still count as two, so adding the column neither links to the
    // stored list nor merges with it.
    EXPECT_EQ(realm->objects(QStringLiteral("TwitterList")).count(), 2);
    // Equality goes by the list's contents and not by its row, so the column's copy matches the
    // original.
    EXPECT_EQ(column.columnType(), ColumnType::ofList(stored));
    // Deleting the column with what it owns leaves the account's list.
    ASSERT_FALSE(realm->safeWrite([&] { realm->removeCascading(column.object()); }).has_value());
    EXPECT_TRUE(stored.object().isValid());
    EXPECT_EQ(realm->objects(QStringLiteral("TwitterList")).count(), 1);
}

TEST(Columns, FreshColumnIsTheHomeTimeline) {
    const Column column = Column::make();
    EXPECT_EQ(column.typeId(), 0);
    EXPECT_EQ(column.columnType(), ColumnType::plain(ColumnType::Kind::hometimeline));
    EXPECT_TRUE(column.showRetweets());
    EXPECT_EQ(column.scrollOffset(), 0.0);
}

TEST(Columns, KindsWithoutTheirLinkOrWithAnUnknownNumberHaveNoType) {
    // 5, 6, 11 and 12 need a linked list or search, which a fresh column lacks. 13 is one past the
    // last number in use and -1 lies below the first. 10 is left out because it needs no link.
    for (qint64 typeId : {5, 6, 11, 12, 13, -1}) {
        Column column = Column::make();
        column.setTypeId(typeId);
        EXPECT_FALSE(column.columnType().has_value()) << typeId;
    }
}

TEST(Columns, Equality) {
    // Two saved searches are equal if either the id or the query matches: 1/q equals 2/q and also
    // 1/r. Empty ids do not count as a match, so ""/q and ""/r differ. A list and the media
    // timeline of the same list stay distinct.
    struct Row {
        ColumnType a;
        ColumnType b;
        bool equal;
    } rows[] = {
        {ColumnType::ofSavedSearch(search("1", "q")), ColumnType::ofSavedSearch(search("2", "q")), true},
        {ColumnType::ofSavedSearch(search("1", "q")), ColumnType::ofSavedSearch(search("1", "r")), true},
        {ColumnType::ofSavedSearch(search("", "q")), ColumnType::ofSavedSearch(search("", "r")), false},
        {ColumnType::ofList(list("7", "A")), ColumnType::ofList(list("7", "B")), true},
        {ColumnType::ofList(list("7", "A")), ColumnType::ofMediaTimeline(MediaTimeline::ofList(list("7", "A"))), false},
        {ColumnType::ofMediaTimeline(MediaTimeline::homeTimeline()), ColumnType::plain(ColumnType::Kind::hometimeline),
         false},
        {ColumnType::plain(ColumnType::Kind::likes), ColumnType::plain(ColumnType::Kind::likes), true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.a == row.b, row.equal);
        if (row.equal) {
            // As one matching field is enough, the hash must come out the same for 1/q, 2/q and
            // 1/r. Unequal rows are not checked, since a hash may collide.
            EXPECT_EQ(qHash(row.a), qHash(row.b));
        }
    }
}

TEST(Columns, ListTitleFollowsTheListsCurrentName) {
    TwitterList qt = list("7", "Qt");
    const ColumnType type = ColumnType::ofList(qt);
    // The rename comes after the type was made, so the title passes only if the type shares the
    // list object instead of keeping the old name.
    qt.setName(QStringLiteral("Qt 6"));
    EXPECT_EQ(type.title(), QStringLiteral("Qt 6"));
    EXPECT_EQ(type.icon().name, QStringLiteral("list.triangle"));
    EXPECT_FALSE(type.icon().systemSymbol);
}

} // namespace
