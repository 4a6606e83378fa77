#pragma once

#include "api/AccountCredentials.h"
#include "api/JSON.h"
#include "model/Column.h"
#include "model/ModelObject.h"
#include "store/Realm.h"
#include "store/Schema.h"

#include <QDateTime>
#include <optional>

namespace nuvra::model {

// One signed-in user of the service on this machine: identity, the profile shown in the sidebar,
// the time of the last account sync and the ordered columns of its window.
//
// The OAuth token and token secret of a stored account live in the keychain, one item per account
// id, never in the store file: addToStore() moves them there and leaves the two properties empty.
// An unstored account (as fromJson builds it) holds them itself.
class Account : public ModelObject {
public:
    struct Prop {
        enum : int {
            id,
            name,
            screenName,
            desc,
            website,
            location,
            verified,
            profileImageUrl,
            profileBackgroundImageUrl,
            accessToken,
            accessTokenSecret,
            lastSyncedAt,
            columns
        };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = "Account";

    Account() = default;
    explicit Account(store::Object object) : ModelObject(std::move(object)) {}
    static Account make();

    // A user object of the service with the given tokens: a new unstored account, or none when the
    // value is no object with "id_str", "name" and "screen_name" as texts.
    static std::optional<Account> fromJson(const api::JSON& json, const QString& accessToken,
                                           const QString& accessTokenSecret);

    // The stored account with that id on the handle, or a null account.
    static Account find(store::Realm& realm, const QString& accountId);
    // Every stored account.
    static store::Results all(store::Realm& realm);
    // Every stored account but the one with that id.
    static store::Results allBut(store::Realm& realm, const QString& accountId);

    QString id() const { return text(Prop::id); }
    QString name() const { return text(Prop::name); }
    QString screenName() const { return text(Prop::screenName); }
    std::optional<QString> desc() const { return optionalText(Prop::desc); }
    std::optional<QString> website() const { return optionalText(Prop::website); }
    std::optional<QString> location() const { return optionalText(Prop::location); }
    bool verified() const { return flag(Prop::verified); }
    std::optional<QString> profileImageUrl() const { return optionalText(Prop::profileImageUrl); }
    std::optional<QString> profileBackgroundImageUrl() const { return optionalText(Prop::profileBackgroundImageUrl); }
    std::optional<QDateTime> lastSyncedAt() const { return optionalDate(Prop::lastSyncedAt); }
    ModelList<Column> columns() const { return ModelList<Column>(object_.list(Prop::columns)); }

    // The credentials: for a stored account read from its keychain item; for an unstored one its
    // own two texts. None when a stored account's item cannot be read: requests are then not sent
    // at all rather than signed with empty tokens. The two texts are empty in that case.
    QString accessToken() const;
    QString accessTokenSecret() const;
    std::optional<api::AccountCredentials> credentials() const;

    void setId(const QString& value) { setText(Prop::id, value); }
    void setName(const QString& value) { setText(Prop::name, value); }
    void setScreenName(const QString& value) { setText(Prop::screenName, value); }
    void setDesc(const std::optional<QString>& value) { setOptionalText(Prop::desc, value); }
    void setWebsite(const std::optional<QString>& value) { setOptionalText(Prop::website, value); }
    void setLocation(const std::optional<QString>& value) { setOptionalText(Prop::location, value); }
    void setVerified(bool value) { setFlag(Prop::verified, value); }
    void setProfileImageUrl(const std::optional<QString>& value) { setOptionalText(Prop::profileImageUrl, value); }
    void setProfileBackgroundImageUrl(const std::optional<QString>& value) {
        setOptionalText(Prop::profileBackgroundImageUrl, value);
    }
    void setLastSyncedAt(const std::optional<QDateTime>& value) { setOptionalDate(Prop::lastSyncedAt, value); }
    // On an unstored account only; a stored account's credentials change through storeCredentials.
    void setAccessToken(const QString& value) { setText(Prop::accessToken, value); }
    void setAccessTokenSecret(const QString& value) { setText(Prop::accessTokenSecret, value); }

    // Copies name, verified, description, location, website and both image addresses from
    // `from` onto this stored account (an absent value clears the stored one). Inside a write.
    void copyProfile(const Account& from);

    // Adds a newly signed-in account in one write, with its empty home, mentions and likes
    // timelines: the tokens go to the account's keychain item first (the write is not made when
    // that fails), the stored row keeps them empty. An account stored under the same id before is
    // updated in place. Returns the stored account, or a null one on failure; when the write
    // fails for an account that was not stored before, its new keychain item is removed again.
    static Account addToStore(store::Realm& realm, const Account& account, QString* error = nullptr);

    // Moves the tokens of account rows written by an earlier version (which kept them in the store
    // file) into the keychain and clears them in the rows. Not inside a write. Returns how many
    // rows were moved; 0 when the rows cannot be cleared (their tokens then stay in the store).
    static int moveStoredCredentialsToKeychain(store::Realm& realm);

    // The keychain item of an account: written, read and removed by id.
    static bool storeCredentials(const QString& accountId, const QString& accessToken,
                                 const QString& accessTokenSecret);
    static std::optional<api::AccountCredentials> readCredentials(const QString& accountId);
    static bool removeCredentials(const QString& accountId);
    // The keychain service name under which every account's item is kept.
    static QString keychainService();
};

} // namespace nuvra::model
