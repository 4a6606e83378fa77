/*
 * Builds accounts from the service's JSON, stores them, and keeps the tokens of stored accounts in
 * the keychain instead of the store. A sign-in runs from fromJson(), which yields an unstored
 * account holding its tokens, to addToStore(), which writes the keychain item and then the row
 * with both token properties empty. Later reads go through credentials(), which chooses between
 * the object's own texts and the keychain. Keychain and store share no transaction, so the order
 * of steps matters: tokens are written to the keychain before they are cleared from a row.
 */
#include "model/Account.h"

#include "model/Timelines.h"
#include "platform/Keychain.h"
#include "platform/LogCategories.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace nuvra::model {

namespace {

// Member names inside the keychain item, shared by storeCredentials() and readCredentials(). After
// a rename, items already written would read back as empty tokens.
const QString kTokenKey = QStringLiteral("token");
const QString kSecretKey = QStringLiteral("secret");

std::optional<QString> textOf(const api::JSON& value) {
    return value.asString();
}

// The "display_url" of the first element of entities.url.urls whose "url" equals the user's own
// "url"; a missing or non-text value on either side counts as absent, and two absents match.
std::optional<QString> websiteOf(const api::JSON& json) {
    const api::JSON entities = json["entities"];
    if (entities.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    const api::JSON url = entities["url"];
    if (url.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    const std::optional<api::JSON::Array> urls = url["urls"].asArray();
    if (!urls)
        return std::nullopt;
    const std::optional<QString> own = textOf(json["url"]);
    // The first match decides: if it has no "display_url", the result is none, even when a later
    // element would match too.
    for (const api::JSON& element : *urls) {
        if (textOf(element["url"]) == own)
            return textOf(element["display_url"]);
    }
    return std::nullopt;
}

// Writing, reading and removing all build their key here, so one account id leads to the same item
// in all three.
platform::KeychainKey keychainKey(const QString& accountId) {
    return platform::KeychainKey{Account::keychainService(), accountId};
}

} // namespace

Account Account::make() {
    // The result is dropped: the call is made for its effect, ahead of Account's own classRef(),
    // whose columns property lists Column objects.
    Column::classRef();
    return Account(store::Object(classRef()));
}

std::optional<Account> Account::fromJson(const api::JSON& json, const QString& accessToken,
                                         const QString& accessTokenSecret) {
    const std::optional<api::JSON::Object> members = json.asObject();
    if (!members || members->empty())
        return std::nullopt;
    const std::optional<QString> id = textOf(json["id_str"]);
    const std::optional<QString> name = textOf(json["name"]);
    const std::optional<QString> screenName = textOf(json["screen_name"]);
    if (!id || !name || !screenName)
        return std::nullopt;

    Account account = make();
    account.setId(*id);
    account.setName(*name);
    account.setScreenName(*screenName);
    // Only a JSON boolean counts; a "verified" of 1 or "true" leaves the account unverified.
    account.setVerified(json["verified"].kind() == api::JSON::Kind::Bool && json["verified"].asBool().value_or(false));
    account.setDesc(textOf(json["description"]));
    account.setLocation(textOf(json["location"]));
    account.setWebsite(websiteOf(json));
    // Removes the size suffix from the address: "p/me_normal.jpg" is stored as "p/me.jpg". Without
    // an image the property stays unset.
    if (std::optional<QString> image = textOf(json["profile_image_url_https"]))
        account.setProfileImageUrl(image->remove(QStringLiteral("_normal")));
    // The size is a further path segment here: "b/1500" becomes "b/1500/ipad_retina".
    if (std::optional<QString> banner = textOf(json["profile_banner_url"]))
        account.setProfileBackgroundImageUrl(*banner + QStringLiteral("/ipad_retina"));
    account.setAccessToken(accessToken);
    account.setAccessTokenSecret(accessTokenSecret);
    return account;
}

Account Account::find(store::Realm& realm, const QString& accountId) {
    return Account(realm.object(QString::fromLatin1(kClassName), accountId));
}

QString Account::accessToken() const {
    const std::optional<api::AccountCredentials> stored = credentials();
    return stored ? stored->accessToken : QString();
}

QString Account::accessTokenSecret() const {
    const std::optional<api::AccountCredentials> stored = credentials();
    return stored ? stored->accessTokenSecret : QString();
}

std::optional<api::AccountCredentials> Account::credentials() const {
    // An unstored account gets its own texts back even when they are empty, so a caller that needs
    // usable tokens has to test for that, as accountClient() does.
    api::AccountCredentials credentials{id(), text(Prop::accessToken), text(Prop::accessTokenSecret)};
    // A row of an earlier version may still hold its tokens; every other stored row keeps them in
    // the keychain.
    if (!isManaged() || !credentials.accessToken.isEmpty())
        return credentials;
    return readCredentials(credentials.accountId);
}

// The id, screen name, tokens, sync time and columns of this account are left alone.
void Account::copyProfile(const Account& from) {
    setName(from.name());
    setVerified(from.verified());
    setDesc(from.desc());
    setLocation(from.location());
    setWebsite(from.website());
    setProfileImageUrl(from.profileImageUrl());
    setProfileBackgroundImageUrl(from.profileBackgroundImageUrl());
}

Account Account::addToStore(store::Realm& realm, const Account& account, QString* error) {
    // Must come before the tokens are cleared below. For an account that is already stored this
    // reads its keychain item, so the same tokens are written back.
    const std::optional<api::AccountCredentials> credentials = account.credentials();
    if (!credentials) {
        if (error)
            *error = QStringLiteral("the account's credentials cannot be read");
        return Account();
    }
    if (!storeCredentials(credentials->accountId, credentials->accessToken, credentials->accessTokenSecret)) {
        if (error)
            *error = QStringLiteral("the account's credentials cannot be stored in the keychain");
        return Account();
    }
    // A managed row may be changed only inside a write, so its tokens are cleared on a detached
    // copy.
    Account row(account.isManaged() ? account.object().detached() : account.object());
    row.setAccessToken(QString());
    row.setAccessTokenSecret(QString());
    const QString accountId = row.id();
    // Looked up before the write for the failure branch: the keychain item of an account stored
    // earlier must survive a failed update, while that of a new account is removed.
    const bool storedBefore = !find(realm, accountId).isNull();
    store::Object stored;
    const store::MaybeError failure = realm.safeWrite([&] {
        stored = realm.add(row.object(), store::UpdatePolicy::Modified);
        const QVariantMap key{{QStringLiteral("accountId"), accountId}};
        // Only missing timelines are created, so signing in again under the same id keeps the
        // existing ones.
        for (const char* timeline : {HomeTimeline::kClassName, MentionTimeline::kClassName, LikesTimeline::kClassName})
            if (realm.object(QString::fromLatin1(timeline), accountId).isNull())
                realm.create(QString::fromLatin1(timeline), key);
    });
    if (failure) {
        if (error)
            *error = failure->message;
        qCWarning(lcModel).noquote() << "the account was not stored:" << failure->message;
        // A new account that did not make it into the store must not leave its tokens behind.
        if (!storedBefore && !removeCredentials(accountId))
            qCWarning(lcModel) << "the keychain item of an account that was not stored could not be removed";
        return Account();
    }
    return Account(stored);
}

store::Results Account::all(store::Realm& realm) {
    return realm.objects(QString::fromLatin1(kClassName));
}

store::Results Account::allBut(store::Realm& realm, const QString& accountId) {
    return all(realm).filter(QStringLiteral("id != %@"), {accountId});
}

int Account::moveStoredCredentialsToKeychain(store::Realm& realm) {
    const store::Results rows =
        realm.objects(QString::fromLatin1(kClassName))
            .filter(QStringLiteral("accessToken != %@ OR accessTokenSecret != %@"), {QString(""), QString("")});
    QList<Account> moved;
    for (const store::Object& object : rows.objects()) {
        const Account row(object);
        // Reads the row's own texts rather than credentials(), which would turn to the keychain
        // for a stored row with an empty access token. A row whose item cannot be written is left
        // out of the list and keeps its tokens.
        if (storeCredentials(row.id(), row.text(Prop::accessToken), row.text(Prop::accessTokenSecret)))
            moved << row;
        else
            qCWarning(lcModel) << "an account's credentials stay in the store: the keychain cannot be written";
    }
    if (moved.isEmpty())
        return 0;
    // One write clears all moved rows. With three rows and one keychain failure, two are cleared
    // and the result is 2. If this write fails, the tokens exist in both places and the rows match
    // the filter again on the next call.
    if (const store::MaybeError failure = realm.safeWrite([&] {
            for (Account& row : moved) {
                row.setAccessToken(QString());
                row.setAccessTokenSecret(QString());
            }
        })) {
        qCWarning(lcModel).noquote() << "the accounts' credentials stay in the store: they cannot be cleared:"
                                     << failure->message;
        return 0;
    }
    return int(moved.size());
}

QString Account::keychainService() {
    // Part of each item's key: under a changed name, the items already written would no longer be
    // found.
    return QStringLiteral("it.orbeck.ios.nuvra.account");
}

bool Account::storeCredentials(const QString& accountId, const QString& accessToken, const QString& accessTokenSecret) {
    // Both tokens share one item, so they are replaced together and a token cannot end up beside
    // the secret of another sign-in.
    const QByteArray secret = QJsonDocument(QJsonObject{{kTokenKey, accessToken}, {kSecretKey, accessTokenSecret}})
                                  .toJson(QJsonDocument::Compact);
    const platform::KeychainResult result = platform::Keychain::shared().writeNow(keychainKey(accountId), secret);
    if (!result.ok())
        qCWarning(lcModel).noquote() << "cannot write an account's keychain item:" << result.errorText;
    return result.ok();
}

std::optional<api::AccountCredentials> Account::readCredentials(const QString& accountId) {
    const platform::KeychainResult result = platform::Keychain::shared().readNow(keychainKey(accountId));
    if (!result.ok()) {
        // A missing item is an ordinary answer and is not logged; other failures are. Both give
        // none.
        if (result.status != platform::KeychainResult::Status::NotFound)
            qCWarning(lcModel).noquote() << "cannot read an account's keychain item:" << result.errorText;
        return std::nullopt;
    }
    // Content that is not a JSON object yields two empty tokens rather than none, so a returned
    // value does not prove that the tokens can be used.
    const QJsonObject item = QJsonDocument::fromJson(result.secret).object();
    return api::AccountCredentials{accountId, item.value(kTokenKey).toString(), item.value(kSecretKey).toString()};
}

bool Account::removeCredentials(const QString& accountId) {
    const platform::KeychainResult result = platform::Keychain::shared().removeNow(keychainKey(accountId));
    // An item that is already gone counts as removed, so the call can be repeated.
    return result.ok() || result.status == platform::KeychainResult::Status::NotFound;
}

} // namespace nuvra::model
