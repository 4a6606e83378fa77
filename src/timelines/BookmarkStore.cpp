#include "timelines/BookmarkStore.h"

#include "model/Announcements.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "store/Realm.h"

namespace nuvra::timelines::bookmarks {

namespace {

store::MaybeError add(const model::Bookmark& bookmark) {
    platform::assertMainThread("bookmarks::add");
    store::StoreError openError;
    const store::RealmRef realm = store::Realm::openDefault(&openError);
    if (!realm)
        return openError;
    const store::MaybeError error = realm->safeWrite([&] { realm->add(bookmark.object()); });
    if (!error)
        model::Announcements::postSuccess(QStringLiteral("Bookmarked"));
    return error;
}

// Applies the outcome to the link, found again by its row (it may have been deleted meanwhile).
void applyOutcome(qint64 rowId, const QUrl& url, const std::optional<QString>& title) {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return;
    realm->refresh();
    store::Object link = realm->objectAtRow(model::BookmarkUrl::classRef()->name(), rowId);
    if (link.isNull() || !link.isValid())
        return;
    const store::MaybeError error = realm->safeWrite([&] {
        if (!title) {
            link.setValue(model::BookmarkUrl::Prop::failed, true);
            return;
        }
        link.setValue(model::BookmarkUrl::Prop::title, *title);
        const std::optional<QString> domain = link.optionalString(model::BookmarkUrl::Prop::domain);
        if ((!domain || domain->isEmpty()) && !url.host().isEmpty())
            link.setValue(model::BookmarkUrl::Prop::domain, url.host());
        link.setValue(model::BookmarkUrl::Prop::loaded, true);
    });
    if (error)
        qCWarning(lcTimelines) << "storing page details failed:" << error->message;
}

} // namespace

store::MaybeError addStatus(const QString& accountId, const model::Status& status) {
    return add(model::Bookmark::ofStatus(accountId, status));
}

store::MaybeError addLink(const QString& accountId, const QUrl& url) {
    return add(model::Bookmark::ofUrl(accountId, url.toString(QUrl::FullyEncoded)));
}

store::MaybeError deleteBookmark(const model::Bookmark& bookmark) {
    platform::assertMainThread("bookmarks::deleteBookmark");
    const store::RealmRef realm = bookmark.object().realm();
    if (!realm)
        return store::StoreError::make(store::StoreError::Kind::Transaction, QStringLiteral("bookmark is not stored"));
    // The link and the status copy are owned by the bookmark and go with it, the copy with its
    // author, entities, media and nested statuses.
    return realm->safeWrite([&] { realm->removeCascading(bookmark.object()); });
}

store::MaybeError deleteAllBookmarks(const QString& accountId) {
    platform::assertMainThread("bookmarks::deleteAllBookmarks");
    store::StoreError openError;
    const store::RealmRef realm = store::Realm::openDefault(&openError);
    if (!realm)
        return openError;
    return realm->safeWrite([&] { realm->removeCascading(model::Bookmark::ofAccount(*realm, accountId)); });
}

PageFetch fetchPageDetails(const model::BookmarkUrl& bookmarkUrl, std::function<void()> completion) {
    platform::assertMainThread("bookmarks::fetchPageDetails");
    const qint64 rowId = bookmarkUrl.object().rowId();
    const QUrl url(bookmarkUrl.url(), QUrl::StrictMode);
    if (!platform::isAllowedNetworkAddress(url)) {
        applyOutcome(rowId, url, std::nullopt);
        if (completion)
            completion();
        return {};
    }
    return fetchPageTitle(url, [rowId, url, completion](const std::optional<QString>& title) {
        applyOutcome(rowId, url, title);
        if (completion)
            completion();
    });
}

} // namespace nuvra::timelines::bookmarks
