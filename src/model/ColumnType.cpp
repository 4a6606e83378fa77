/*
 * Describes what a column shows: a kind, plus a list, a saved search or a media timeline where the
 * kind needs one. The factories set the kind and its matching value together, and the other
 * functions switch on the kind to pick which value to read. Equality and hashing follow the same
 * switch and must change together, because values that compare equal have to hash alike. The type
 * number is the form in which a Column stores the kind.
 */
#include "model/ColumnType.h"

#include <QHashFunctions>

namespace nuvra::model {

namespace {

// An equal query is enough, whatever the ids are. With different queries the ids decide, but only
// if they are not empty: "cats" and "dogs" both with id "7" are the same, while without ids they
// differ.
bool sameSavedSearch(const TwitterSavedSearch& a, const TwitterSavedSearch& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.query() == b.query())
        return true;
    const QString idA = a.id();
    return !idA.isEmpty() && idA == b.id();
}

// Lists are compared by id alone, so a renamed list still equals its older copy. A null list
// equals only another null one.
bool sameList(const TwitterList& a, const TwitterList& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.id() == b.id();
}

} // namespace

MediaTimeline MediaTimeline::ofList(const TwitterList& list) {
    MediaTimeline timeline;
    timeline.kind_ = Kind::list;
    timeline.list_ = list;
    return timeline;
}

MediaTimeline MediaTimeline::ofSavedSearch(const TwitterSavedSearch& search) {
    MediaTimeline timeline;
    timeline.kind_ = Kind::savedSearch;
    timeline.savedSearch_ = search;
    return timeline;
}

MediaTimeline MediaTimeline::homeTimeline() {
    // A default-constructed value already stands for the home timeline.
    return MediaTimeline();
}

bool operator==(const MediaTimeline& a, const MediaTimeline& b) {
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case MediaTimeline::Kind::timeline: return true;
    case MediaTimeline::Kind::list: return sameList(a.list_, b.list_);
    case MediaTimeline::Kind::savedSearch: return sameSavedSearch(a.savedSearch_, b.savedSearch_);
    }
    return false;
}

size_t qHash(const MediaTimeline& timeline, size_t seed) {
    switch (timeline.kind()) {
    case MediaTimeline::Kind::timeline: return qHashMulti(seed, 0);
    case MediaTimeline::Kind::list:
        // The id is hashed because sameList compares it. A null list hashes as an empty id, which
        // keeps two null lists on the same hash.
        return qHashMulti(seed, 1, timeline.list().isNull() ? QString() : timeline.list().id());
    // Saved searches can be equal through the query or through the id, so neither can go into the
    // hash: "cats" and "dogs" with the shared id "7" would be equal yet hash apart. All of them
    // share one hash, and equality sorts them out.
    case MediaTimeline::Kind::savedSearch: return qHashMulti(seed, 2);
    }
    return seed;
}

ColumnType ColumnType::plain(Kind kind) {
    ColumnType type;
    type.kind_ = kind;
    return type;
}

ColumnType ColumnType::ofList(const TwitterList& list) {
    ColumnType type;
    type.kind_ = Kind::list;
    type.list_ = list;
    return type;
}

ColumnType ColumnType::ofSavedSearch(const TwitterSavedSearch& search) {
    ColumnType type;
    type.kind_ = Kind::savedSearch;
    type.savedSearch_ = search;
    return type;
}

ColumnType ColumnType::ofMediaTimeline(const MediaTimeline& timeline) {
    ColumnType type;
    type.kind_ = Kind::mediaTimeline;
    type.mediaTimeline_ = timeline;
    return type;
}

// Column stores these numbers and Column::columnType reads them back, so existing ones must keep
// their meaning. A media timeline takes one of three numbers, depending on its own kind.
qint64 ColumnType::typeId() const {
    switch (kind_) {
    case Kind::hometimeline: return 0;
    case Kind::mentions: return 1;
    case Kind::messages: return 2;
    case Kind::search: return 3;
    case Kind::likes: return 4;
    case Kind::list: return 5;
    case Kind::savedSearch: return 6;
    case Kind::profile: return 7;
    case Kind::filters: return 8;
    case Kind::bookmarks: return 9;
    case Kind::mediaTimeline:
        switch (mediaTimeline_.kind()) {
        case MediaTimeline::Kind::timeline: return 10;
        case MediaTimeline::Kind::list: return 11;
        case MediaTimeline::Kind::savedSearch: return 12;
        }
    }
    // Reached only for a kind outside the enums, which then gets the home timeline's number.
    return 0;
}

// Lists and saved searches show their own names, or an empty title when the object is null. The
// home media timeline has the same title as the home timeline; their icons differ.
QString ColumnType::title() const {
    switch (kind_) {
    case Kind::hometimeline: return QStringLiteral("Timeline");
    case Kind::mentions: return QStringLiteral("Mentions");
    case Kind::messages: return QStringLiteral("Messages");
    case Kind::search: return QStringLiteral("Search");
    case Kind::likes: return QStringLiteral("Likes");
    case Kind::profile: return QStringLiteral("Profile");
    case Kind::filters: return QStringLiteral("Filters");
    case Kind::bookmarks: return QStringLiteral("Bookmarks");
    case Kind::list: return list_.isNull() ? QString() : list_.name();
    case Kind::savedSearch: return savedSearch_.isNull() ? QString() : savedSearch_.name();
    case Kind::mediaTimeline:
        switch (mediaTimeline_.kind()) {
        case MediaTimeline::Kind::timeline: return QStringLiteral("Timeline");
        case MediaTimeline::Kind::list:
            return mediaTimeline_.list().isNull() ? QString() : mediaTimeline_.list().name();
        case MediaTimeline::Kind::savedSearch:
            return mediaTimeline_.savedSearch().isNull() ? QString() : mediaTimeline_.savedSearch().name();
        }
    }
    return QString();
}

ColumnType::Icon ColumnType::icon() const {
    switch (kind_) {
    case Kind::hometimeline: return {QStringLiteral("rectangle.stack"), true};
    case Kind::mentions: return {QStringLiteral("at"), true};
    case Kind::messages: return {QStringLiteral("mail"), false};
    case Kind::search:
    case Kind::savedSearch: return {QStringLiteral("magnifyingglass"), true};
    case Kind::likes: return {QStringLiteral("heart"), true};
    case Kind::list: return {QStringLiteral("list.triangle"), false};
    case Kind::profile: return {QStringLiteral("person.crop.circle"), true};
    case Kind::filters: return {QStringLiteral("line.horizontal.3.decrease"), true};
    case Kind::bookmarks: return {QStringLiteral("bookmark.circle"), false};
    // The one entry that gives a third value; the others leave that field at its default.
    case Kind::mediaTimeline: return {QStringLiteral("sparkles.rectangle.stack"), false, false};
    }
    return {};
}

bool operator==(const ColumnType& a, const ColumnType& b) {
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case ColumnType::Kind::list: return sameList(a.list_, b.list_);
    case ColumnType::Kind::savedSearch: return sameSavedSearch(a.savedSearch_, b.savedSearch_);
    case ColumnType::Kind::mediaTimeline: return a.mediaTimeline_ == b.mediaTimeline_;
    // The remaining kinds carry no value of their own, so an equal kind is enough.
    default: return true;
    }
}

size_t qHash(const ColumnType& type, size_t seed) {
    switch (type.kind()) {
    case ColumnType::Kind::list: return qHashMulti(seed, 5, type.list().isNull() ? QString() : type.list().id());
    // Constant for the same reason as in the media timeline hash: equal searches may differ in
    // query or in id.
    case ColumnType::Kind::savedSearch: return qHashMulti(seed, 6);
    // The 10 is mixed into the seed first, then the timeline adds its own kind and list id. A
    // media column of list "7" is thus hashed from 10, 1 and "7", and a plain column of that list
    // from 5 and "7".
    case ColumnType::Kind::mediaTimeline: return qHash(type.mediaTimeline(), qHashMulti(seed, 10));
    // Each plain kind has its own type number, so the number alone represents it.
    default: return qHashMulti(seed, type.typeId());
    }
}

} // namespace nuvra::model
