#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/Bookmark.h"
#include "model/CheckedClass.h"
#include "model/Timelines.h"

namespace nuvra::model {

using store::Ownership;
using store::Property;

namespace {

QString nameOf(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

store::ClassRef Account::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            nameOf(kClassName),
            {Property::text(QStringLiteral("id")), Property::text(QStringLiteral("name")),
             Property::text(QStringLiteral("screenName")), Property::optionalText(QStringLiteral("desc")),
             Property::optionalText(QStringLiteral("website")), Property::optionalText(QStringLiteral("location")),
             Property::boolean(QStringLiteral("verified")), Property::optionalText(QStringLiteral("profileImageUrl")),
             Property::optionalText(QStringLiteral("profileBackgroundImageUrl")),
             Property::text(QStringLiteral("accessToken")), Property::text(QStringLiteral("accessTokenSecret")),
             Property::optionalDate(QStringLiteral("lastSyncedAt")),
             Property::list(QStringLiteral("columns"), QStringLiteral("Column"), Ownership::Owned)},
            QStringLiteral("id")),
        {"id", "name", "screenName", "desc", "website", "location", "verified", "profileImageUrl",
         "profileBackgroundImageUrl", "accessToken", "accessTokenSecret", "lastSyncedAt", "columns"});
    return kRef;
}

store::ClassRef AccountLists::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(nameOf(kClassName),
                            {Property::text(QStringLiteral("accountId")),
                             Property::list(QStringLiteral("lists"), QStringLiteral("TwitterList"), Ownership::Owned)},
                            QStringLiteral("accountId")),
        {"accountId", "lists"});
    return kRef;
}

store::ClassRef AccountSavedSearches::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            nameOf(kClassName),
            {Property::text(QStringLiteral("accountId")),
             Property::list(QStringLiteral("searches"), QStringLiteral("TwitterSavedSearch"), Ownership::Owned)},
            QStringLiteral("accountId")),
        {"accountId", "searches"});
    return kRef;
}

store::ClassRef AccountFollowing::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(nameOf(kClassName),
                            {Property::text(QStringLiteral("accountId")),
                             Property::list(QStringLiteral("following"), QStringLiteral("User"), Ownership::Owned)},
                            QStringLiteral("accountId")),
        {"accountId", "following"});
    return kRef;
}

store::ClassRef BlockedUser::classRef() {
    static const store::ClassRef kRef =
        declareCheckedClass(store::ObjectSchema(nameOf(kClassName), {Property::text(QStringLiteral("accountId")),
                                                                     Property::text(QStringLiteral("userId"))}),
                            {"accountId", "userId"});
    return kRef;
}

store::ClassRef BookmarkUrl::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            nameOf(kClassName),
            {Property::text(QStringLiteral("url")), Property::boolean(QStringLiteral("loaded")),
             Property::boolean(QStringLiteral("failed")), Property::optionalText(QStringLiteral("title")),
             Property::optionalText(QStringLiteral("leadImageUrl")), Property::optionalText(QStringLiteral("excerpt")),
             Property::optionalText(QStringLiteral("domain"))}),
        {"url", "loaded", "failed", "title", "leadImageUrl", "excerpt", "domain"});
    return kRef;
}

store::ClassRef Bookmark::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(nameOf(kClassName),
                            {Property::text(QStringLiteral("accountId")),
                             Property::link(QStringLiteral("status"), QStringLiteral("Status"), Ownership::Owned),
                             Property::link(QStringLiteral("url"), QStringLiteral("BookmarkUrl"), Ownership::Owned),
                             Property::optionalDate(QStringLiteral("createdAt"))}),
        {"accountId", "status", "url", "createdAt"});
    return kRef;
}

} // namespace nuvra::model
