/*
 * Converts between a ColumnType and its stored form, a type number plus at most one linked list or
 * saved search. make writes the number from ColumnType::typeId and fills the link the kind needs;
 * columnType reads both back. The two directions must agree on the numbers, since stored columns
 * hold them.
 */
#include "model/Column.h"

#include "model/CheckedClass.h"

namespace nuvra::model {

using store::Ownership;
using store::Property;

// The static makes the declaration happen once, on the first call. Schema, names and the Prop enum
// must keep the same order, as the accessors address properties by index.
store::ClassRef Column::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            QStringLiteral("Column"),
            {Property::int64(QStringLiteral("typeId")),
             Property::link(QStringLiteral("twitterList"), QStringLiteral("TwitterList"), Ownership::Owned),
             Property::link(QStringLiteral("twitterSavedSearch"), QStringLiteral("TwitterSavedSearch"),
                            Ownership::Owned),
             Property::optionalText(QStringLiteral("lastReadId")), Property::optionalText(QStringLiteral("scrollId")),
             Property::real(QStringLiteral("scrollOffset")), Property::boolean(QStringLiteral("showRetweets"), true)}),
        {"typeId", "twitterList", "twitterSavedSearch", "lastReadId", "scrollId", "scrollOffset", "showRetweets"});
    return kRef;
}

Column Column::make() {
    // Called only so that the two linked classes are declared as well; the Column schema refers to
    // them just by name.
    TwitterList::classRef();
    TwitterSavedSearch::classRef();
    return Column(store::Object(classRef()));
}

namespace {

// A column owns its list or saved search (deleting the column deletes it), so a stored one, such
// as a row of the account's lists, is never linked itself: the column gets its own copy.
template <class T>
T ownCopy(const T& value) {
    // An unstored value is linked as it is, without a copy.
    return value.isManaged() ? T(value.object().detached()) : value;
}

} // namespace

Column Column::make(const ColumnType& type) {
    Column column = make();
    column.setTypeId(type.typeId());
    switch (type.kind()) {
    case ColumnType::Kind::list: column.setTwitterList(ownCopy(type.list())); break;
    case ColumnType::Kind::savedSearch: column.setTwitterSavedSearch(ownCopy(type.savedSearch())); break;
    // Media timelines share the two links with the plain kinds, and only the number tells them
    // apart: a list column is 5 and a media column of the same list is 11. The home media
    // timeline, 10, needs no link.
    case ColumnType::Kind::mediaTimeline:
        if (type.mediaTimeline().kind() == MediaTimeline::Kind::list)
            column.setTwitterList(ownCopy(type.mediaTimeline().list()));
        else if (type.mediaTimeline().kind() == MediaTimeline::Kind::savedSearch)
            column.setTwitterSavedSearch(ownCopy(type.mediaTimeline().savedSearch()));
        break;
    default: break;
    }
    return column;
}

std::optional<ColumnType> Column::columnType() const {
    using Kind = ColumnType::Kind;
    // The inverse of ColumnType::typeId. Renumbering one side alone would make a stored column
    // come back as another kind.
    switch (typeId()) {
    case 0: return ColumnType::plain(Kind::hometimeline);
    case 1: return ColumnType::plain(Kind::mentions);
    case 2: return ColumnType::plain(Kind::messages);
    case 3: return ColumnType::plain(Kind::search);
    case 4: return ColumnType::plain(Kind::likes);
    case 7: return ColumnType::plain(Kind::profile);
    case 8: return ColumnType::plain(Kind::filters);
    case 9: return ColumnType::plain(Kind::bookmarks);
    case 10: return ColumnType::ofMediaTimeline(MediaTimeline::homeTimeline());
    case 5:
    case 11:
        // Number 11 with a linked list gives a media timeline of that list; with an empty link it
        // falls through to the absent result.
        if (const TwitterList list = twitterList(); !list.isNull())
            return typeId() == 5 ? ColumnType::ofList(list) : ColumnType::ofMediaTimeline(MediaTimeline::ofList(list));
        return std::nullopt;
    case 6:
    case 12:
        if (const TwitterSavedSearch search = twitterSavedSearch(); !search.isNull())
            return typeId() == 6 ? ColumnType::ofSavedSearch(search)
                                 : ColumnType::ofMediaTimeline(MediaTimeline::ofSavedSearch(search));
        return std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace nuvra::model
