#pragma once

#include "model/ModelObject.h"
#include "model/Status.h"
#include "store/Results.h"
#include "store/Schema.h"

#include <QDateTime>

namespace nuvra::store {
class Realm;
}

namespace nuvra::model {

// A bookmarked link with the details of its page, owned by one bookmark.
class BookmarkUrl : public ModelObject {
public:
    struct Prop {
        enum : int { url, loaded, failed, title, leadImageUrl, excerpt, domain };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = "BookmarkUrl";

    BookmarkUrl() = default;
    explicit BookmarkUrl(store::Object object) : ModelObject(std::move(object)) {}
    static BookmarkUrl make(const QString& url);

    QString url() const { return text(Prop::url); }
    bool loaded() const { return flag(Prop::loaded); }
    bool failed() const { return flag(Prop::failed); }
    std::optional<QString> title() const { return optionalText(Prop::title); }
    std::optional<QString> leadImageUrl() const { return optionalText(Prop::leadImageUrl); }
    std::optional<QString> excerpt() const { return optionalText(Prop::excerpt); }
    std::optional<QString> domain() const { return optionalText(Prop::domain); }

    void setLoaded(bool value) { setFlag(Prop::loaded, value); }
    void setFailed(bool value) { setFlag(Prop::failed, value); }
    void setTitle(const std::optional<QString>& value) { setOptionalText(Prop::title, value); }
    void setDomain(const std::optional<QString>& value) { setOptionalText(Prop::domain, value); }
};

// A read-later entry of one account: its own detached copy of a status, or a link. No primary key.
class Bookmark : public ModelObject {
public:
    struct Prop {
        enum : int { accountId, status, url, createdAt };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = "Bookmark";

    Bookmark() = default;
    explicit Bookmark(store::Object object) : ModelObject(std::move(object)) {}
    // A new unstored bookmark of a status, holding a detached deep copy of it, made now.
    static Bookmark ofStatus(const QString& accountId, const Status& status);
    static Bookmark ofUrl(const QString& accountId, const QString& url);

    // Every stored bookmark of the account.
    static store::Results ofAccount(store::Realm& realm, const QString& accountId);
    // The account's bookmarks that hold a status or a link, newest first.
    static store::Results shownOfAccount(store::Realm& realm, const QString& accountId);
    // Whether the account has bookmarked a copy of the status of that id, or that link.
    static bool existsForStatus(store::Realm& realm, const QString& accountId, const QString& statusId);
    static bool existsForUrl(store::Realm& realm, const QString& accountId, const QString& url);

    QString accountId() const { return text(Prop::accountId); }
    Status status() const { return Status(object_.link(Prop::status)); }
    BookmarkUrl url() const { return BookmarkUrl(object_.link(Prop::url)); }
    std::optional<QDateTime> createdAt() const { return optionalDate(Prop::createdAt); }
};

} // namespace nuvra::model
