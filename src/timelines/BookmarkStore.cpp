#include "timelines/BookmarkStore.h"

#include "model/EventObserver.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "store/Realm.h"
#include "timelines/PageTitle.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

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
        model::EventObserver::postSuccess(QStringLiteral("Bookmarked"));
    return error;
}

QNetworkAccessManager& pageLoader() {
    static QNetworkAccessManager* manager = [] {
        auto* made = new QNetworkAccessManager(QCoreApplication::instance());
        made->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        return made;
    }();
    return *manager;
}

// The address policy of every other request: https anywhere, plain http only to this machine.
bool isWebAddress(const QUrl& url) {
    return platform::isAllowedNetworkAddress(url);
}

// A page reached over https never continues over plain http, where anyone on the way could answer.
bool isAllowedRedirect(const QUrl& from, const QUrl& to) {
    if (!isWebAddress(to))
        return false;
    return from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
           to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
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
    return realm->safeWrite([&] {
        realm->removeCascading(
            realm->objects(model::Bookmark::classRef()->name()).filter(QStringLiteral("accountId = %@"), {accountId}));
    });
}

struct PageFetch::State {
    QPointer<QNetworkReply> reply;
    bool cancelled = false;
};

void PageFetch::cancel() const {
    platform::assertMainThread("bookmarks::PageFetch::cancel");
    if (!state_ || state_->cancelled)
        return;
    state_->cancelled = true;
    if (state_->reply)
        state_->reply->abort();
}

bool PageFetch::isCancelled() const {
    return state_ && state_->cancelled;
}

PageFetch fetchPageDetails(const model::BookmarkUrl& bookmarkUrl, std::function<void()> completion) {
    platform::assertMainThread("bookmarks::fetchPageDetails");
    PageFetch fetch;
    const auto complete = [completion] {
        if (completion)
            completion();
    };
    const qint64 rowId = bookmarkUrl.object().rowId();
    const QUrl url(bookmarkUrl.url(), QUrl::StrictMode);
    if (!isWebAddress(url)) {
        applyOutcome(rowId, url, std::nullopt);
        complete();
        return fetch;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    QNetworkReply* reply = pageLoader().get(request);
    fetch.state_ = std::make_shared<PageFetch::State>();
    fetch.state_->reply = reply;
    const std::shared_ptr<PageFetch::State> state = fetch.state_;
    auto body = std::make_shared<QByteArray>();
    auto truncated = std::make_shared<bool>(false);
    auto hop = std::make_shared<QUrl>(url); // the address the current request went to
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, hop](const QUrl& target) {
        if (!isAllowedRedirect(*hop, target)) {
            reply->abort();
            return;
        }
        *hop = target;
        emit reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, truncated] {
        body->append(reply->read(maxPageBytes - body->size()));
        if (body->size() >= maxPageBytes && reply->bytesAvailable() > 0) {
            *truncated = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, truncated, rowId, url, complete, state] {
        reply->deleteLater();
        if (state->cancelled)
            return;
        if (!*truncated)
            body->append(reply->read(maxPageBytes - body->size()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool transferred = reply->error() == QNetworkReply::NoError || *truncated;
        std::optional<QString> title;
        if (transferred && status == 200 && !body->isEmpty())
            if (const std::optional<QString> text = decodeUtf8(*body, *truncated))
                title = pageTitle(text->toUtf8());
        applyOutcome(rowId, url, title);
        complete();
    });
    return fetch;
}

} // namespace nuvra::timelines::bookmarks
