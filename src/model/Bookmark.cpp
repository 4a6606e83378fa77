#include "model/Bookmark.h"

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
    bookmark.object_.setLink(Prop::url, BookmarkUrl::make(url).object());
    return bookmark;
}

} // namespace nuvra::model
