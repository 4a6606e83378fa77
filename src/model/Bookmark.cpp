/*
 * Builds bookmarks in memory and finds stored ones by account. A new bookmark gets either a status
 * copy or a link object and leaves the other link unset, and the queries rely on this to tell what
 * an entry holds. The caller has to add the result to a store before the queries can find it.
 */
#include "model/Bookmark.h"

#include "store/Realm.h"

namespace nuvra::model {

BookmarkUrl BookmarkUrl::make(const QString& url) {
    BookmarkUrl bookmarkUrl{store::Object(classRef())};
    bookmarkUrl.setText(Prop::url, url);
    return bookmarkUrl;
}

Bookmark Bookmark::ofStatus(const QString& accountId, const Status& status) {
    Bookmark bookmark{store::Object(classRef())};
    bookmark.setText(Prop::accountId, accountId);
    bookmark.setOptionalDate(Prop::createdAt, QDateTime::currentDateTimeUtc());
    // Always a copy of its own: a status held only in memory (a search or user-timeline row) would
    // otherwise become the bookmark's stored status, and deleting the bookmark would empty that row.
    bookmark.object_.setLink(Prop::status, status.object().detached());
    return bookmark;
}

Bookmark Bookmark::ofUrl(const QString& accountId, const QString& url) {
    Bookmark bookmark{store::Object(classRef())};
    bookmark.setText(Prop::accountId, accountId);
    bookmark.setOptionalDate(Prop::createdAt, QDateTime::currentDateTimeUtc());
    // The link gets a BookmarkUrl object of its own, in which only the address is set so far.
    bookmark.object_.setLink(Prop::url, BookmarkUrl::make(url).object());
    return bookmark;
}

store::Results Bookmark::ofAccount(store::Realm& realm, const QString& accountId) {
    return realm.objects(classRef()->name()).filter(QStringLiteral("accountId = %@"), {accountId});
}

// The nil test drops entries with both links empty, and the false passed to the sort asks for
// descending dates.
store::Results Bookmark::shownOfAccount(store::Realm& realm, const QString& accountId) {
    return realm.objects(QString::fromLatin1(kClassName))
        .filter(QStringLiteral("accountId = %@ AND (status != nil OR url != nil)"), {accountId})
        .sorted(QStringLiteral("createdAt"), false);
}

// Matches by the id inside the linked copy, since the bookmark's status is never the same object
// as the one it was made from.
bool Bookmark::existsForStatus(store::Realm& realm, const QString& accountId, const QString& statusId) {
    return realm.objects(QString::fromLatin1(kClassName))
               .filter(QStringLiteral("accountId == %@ AND status.id == %@"), {accountId, statusId})
               .count() > 0;
}

bool Bookmark::existsForUrl(store::Realm& realm, const QString& accountId, const QString& url) {
    return realm.objects(QString::fromLatin1(kClassName))
               .filter(QStringLiteral("accountId == %@ AND url.url == %@"), {accountId, url})
               .count() > 0;
}

} // namespace nuvra::model
