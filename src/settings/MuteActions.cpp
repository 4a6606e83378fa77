/*
 * Stores mute filters and deletes the statuses they match. A mute started from the interface runs
 * on a background queue: it opens the store, writes the filter, purges with a matcher built from
 * that filter alone, and then posts its announcement if it has one. Purging goes through one
 * routine that takes candidate statuses and a predicate, which also serves to remove a status the
 * service deleted. Errors travel as a MaybeError that is empty on success, and the first one ends
 * the sequence. Since filter and purge are separate writes, a failed purge comes after the filter
 * was written.
 */
#include "settings/MuteActions.h"

#include "api/FailureMessage.h"
#include "api/TwitterClient.h"
#include "model/Account.h"
#include "model/AccountClient.h"
#include "model/Announcements.h"
#include "model/StatusUpdateDraft.h"
#include "platform/DispatchQueue.h"
#include "platform/LogCategories.h"
#include "platform/NotificationCenter.h"
#include "settings/FilterMatcher.h"
#include "settings/MuteFilters.h"
#include "store/Realm.h"

#include <unordered_map>
#include <unordered_set>

namespace nuvra::settings {

using nuvra::model::Status;
using nuvra::store::MaybeError;
using nuvra::store::Object;
using nuvra::store::Realm;
using nuvra::store::RealmRef;
using nuvra::store::StoreError;

namespace {

const QString kStatus = QStringLiteral("Status");

// The classes that keep private copies of statuses, and the links through which they hold them.
struct Holder {
    const char* className;
    std::initializer_list<const char*> links;
};
const Holder kStatusHolders[] = {
    {"Bookmark", {"status"}},
    {"StatusUpdateDraft", {"inReplyTo", "quoting"}},
};

// Collects a status's row and, recursively, the rows nested in it. The insert doubles as the
// visited check: a row already present ends the descent, so a cycle of links terminates and shared
// rows are walked once.
void addWithNested(const Object& status, std::unordered_set<qint64>& rows) {
    if (!status || !rows.insert(status.rowId()).second)
        return;
    addWithNested(status.link(u"retweetedStatus"), rows);
    addWithNested(status.link(u"quotedStatus"), rows);
}

// Row ids of the statuses held by bookmarks and drafts, with their nested statuses.
std::unordered_set<qint64> heldStatusRows(const Realm& realm) {
    std::unordered_set<qint64> rows;
    for (const Holder& holder : kStatusHolders) {
        const auto schema = realm.schemaFor(QString::fromLatin1(holder.className));
        // Classes and links are looked up by name at run time, so one that this store's schema
        // lacks is skipped and holds nothing.
        if (!schema)
            continue;
        for (const Object& object : realm.objects(schema->name())) {
            for (const char* link : holder.links) {
                const int property = schema->indexOf(QString::fromLatin1(link));
                if (property >= 0)
                    addWithNested(object.link(property), rows);
            }
        }
    }
    return rows;
}

// The status that holds `status` as its retweeted or quoted status, outermost first; the status
// itself when nothing holds it.
Object outermostHolder(Object status, const std::unordered_map<qint64, Object>& holderOf) {
    // Seeded with the starting row, so a chain of holders that loops back stops instead of running
    // forever.
    std::unordered_set<qint64> seen{status.rowId()};
    // Climbs one holder at a time. If retweet R holds quote Q and Q holds status S, a start at S
    // moves to Q, then to R; nothing holds R, so R is returned.
    for (auto it = holderOf.find(status.rowId()); it != holderOf.end(); it = holderOf.find(status.rowId())) {
        if (!seen.insert(it->second.rowId()).second)
            break;
        status = it->second;
    }
    return status;
}

// The same for the statuses of `among` that `doomedIf` picks; `among` also holds their holders.
MaybeError purgeWhere(Realm& realm, const store::Results& among, const std::function<bool(const Status&)>& doomedIf);

// Deletes, in one write, the account's statuses that the matcher matches, each with what it owns.
// What matches is decided before anything is deleted. A match nested in another status (the
// retweeted or quoted status of a retweet or a quote) takes the outermost status holding it along,
// as the refresh filter would have dropped that one: no retweet is left behind without the status
// it retweets. Copies held by bookmarks and drafts stay.
MaybeError purgeMatching(Realm& realm, const QString& accountId, const FilterMatcher& matcher) {
    // A filter belongs to one account, so other accounts' statuses are neither tested nor searched
    // for holders.
    return purgeWhere(realm, realm.objects(kStatus).filter(QStringLiteral("accountId == %@"), {accountId}),
                      [&](const Status& status) { return matcher.matches(status); });
}

// The held rows, the holder map and the doomed list are all complete before the first removal,
// because they are read from links that a cascading removal can take away. Keep any new test that
// reads links ahead of the last loop.
MaybeError purgeWhere(Realm& realm, const store::Results& among, const std::function<bool(const Status&)>& doomedIf) {
    return realm.safeWrite([&] {
        const std::unordered_set<qint64> held = heldStatusRows(realm);
        const std::vector<Object> statuses = among.objects();
        std::unordered_map<qint64, Object> holderOf;
        for (const Object& status : statuses) {
            for (const Object& nested : {status.link(u"retweetedStatus"), status.link(u"quotedStatus")})
                if (nested)
                    holderOf.emplace(nested.rowId(), status);
        }
        std::vector<Object> doomed;
        std::unordered_set<qint64> chosen;
        for (const Object& status : statuses) {
            if (!doomedIf(Status(status)))
                continue;
            const Object outermost = outermostHolder(status, holderOf);
            // Several matches can lead to the same outermost status, as when a retweet and the
            // status inside it both match; the set lets it into the list once.
            if (chosen.insert(outermost.rowId()).second)
                doomed.push_back(outermost);
        }
        for (const Object& status : doomed)
            if (status.isValid() && !held.contains(status.rowId()))
                realm.removeCascading(status);
    });
}

// On failure the handle is null and `failure` holds the reason. On success `failure` is left
// untouched, so callers test the handle.
RealmRef openStore(MaybeError& failure) {
    StoreError error;
    RealmRef realm = Realm::openDefault(&error);
    if (!realm)
        failure = error;
    return realm;
}

MaybeError addFilter(Realm& realm, const nuvra::model::ModelObject& filter) {
    return realm.safeWrite([&]() -> MaybeError {
        // An add that yields no object is reported as a write error through the block's result,
        // which makes the callers return before purging.
        if (!realm.add(filter.object()))
            return StoreError::make(StoreError::Kind::Write, QStringLiteral("the mute filter could not be added"));
        return std::nullopt;
    });
}

// Runs `work` once on the queue and posts the announcement from there, only on success. An empty
// map means there is nothing to post. `what` is kept as a bare pointer until the work has run, so
// pass a string literal.
void runInBackground(const char* what, std::function<MaybeError()> work, QVariantMap announcement) {
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([what, work = std::move(work), announcement = std::move(announcement)] {
            if (const MaybeError error = work()) {
                qCWarning(lcSettings) << what << "stopped:" << error->message;
                return;
            }
            if (!announcement.isEmpty())
                model::Announcements::post(model::Announcements::kMuteFilterCreated, announcement);
        });
}

} // namespace

namespace MuteActions {

MaybeError storeUserMute(const QString& accountId, const QString& userId, const QString& screenName) {
    MaybeError failure;
    const RealmRef realm = openStore(failure);
    if (!realm)
        return failure;
    if (auto error = addFilter(*realm, UserFilter::make(accountId, userId, screenName)))
        return error;
    // The matcher knows only the new user id, so this purge leaves alone whatever other stored
    // filters would match. The screen name plays no part in it.
    return purgeMatching(*realm, accountId, FilterMatcher({}, QStringList{userId}, {}));
}

MaybeError storeKeywordMute(const QString& accountId, const QString& keyword) {
    MaybeError failure;
    const RealmRef realm = openStore(failure);
    if (!realm)
        return failure;
    if (auto error = addFilter(*realm, KeywordFilter::make(accountId, keyword)))
        return error;
    return purgeMatching(*realm, accountId, FilterMatcher(QStringList{keyword}, {}, {}));
}

MaybeError storeClientMute(const QString& accountId, const QString& client) {
    MaybeError failure;
    const RealmRef realm = openStore(failure);
    if (!realm)
        return failure;
    if (auto error = addFilter(*realm, ClientFilter::make(accountId, client)))
        return error;
    return purgeMatching(*realm, accountId, FilterMatcher({}, {}, QStringList{client}));
}

MaybeError removeDeletedStatus(const QString& statusId) {
    MaybeError failure;
    const RealmRef realm = openStore(failure);
    if (!realm)
        return failure;
    // Candidates come from all accounts, as each may keep its own copy of the status. A copy
    // nested in a retweet matches by id too and leads to that retweet.
    return purgeWhere(*realm, realm->objects(kStatus),
                      [&statusId](const Status& status) { return status.id() == statusId; });
}

void muteUser(const QString& accountId, const QString& userId, const QString& screenName,
              const std::function<void()>& sendServiceMute) {
    // Called on the caller's thread before the store work is queued; its outcome is not awaited
    // and cannot stop the local mute.
    if (sendServiceMute)
        sendServiceMute();
    // The strings are captured by value because this function returns before the work runs.
    runInBackground("muting a user", [=] { return storeUserMute(accountId, userId, screenName); },
                    {{QStringLiteral("user"), screenName}});
}

void muteUser(const nuvra::model::Account& account, const QString& userId, const QString& screenName) {
    // Captures the name by value, since the copy held by the failure callback runs after this
    // function has returned.
    const auto refused = [screenName](const QString& why) {
        nuvra::model::Announcements::postError(QObject::tr("Could not mute @%1: %2").arg(screenName, why));
    };
    const std::shared_ptr<api::TwitterClient> client = nuvra::model::accountClient(account);
    if (!client) {
        refused(QObject::tr("the account cannot sign in"));
        return;
    }
    // Copied out because `account` is only a reference, which the reply may outlive.
    const QString accountId = account.id();
    client->muteUser(
        userId,
        [accountId, userId, screenName](const api::JSON&, const api::HTTPResponse&) {
            // This picks the overload taking strings, with no service callback, so the service is
            // not asked a second time.
            muteUser(accountId, userId, screenName);
        },
        [refused](const api::RequestError& error) {
            qCInfo(lcSettings) << "mute failed:" << error.description();
            refused(api::failureMessage(error));
        });
}

void muteHashtag(const QString& accountId, const QString& hashtag) {
    // A hashtag is stored as an ordinary keyword: the tag "qt" becomes "#qt". Keywords match
    // anywhere in a text, so "#qtquick" is caught as well. The announcement carries the tag
    // without the added sign.
    runInBackground("muting a hashtag", [=] { return storeKeywordMute(accountId, QLatin1Char('#') + hashtag); },
                    {{QStringLiteral("hashtag"), hashtag}});
}

void muteKeyword(const QString& accountId, const QString& keyword) {
    runInBackground("muting a keyword", [=] { return storeKeywordMute(accountId, keyword); },
                    {{QStringLiteral("keyword"), keyword}});
}

void muteClient(const QString& accountId, const QString& client) {
    // The empty map is what keeps this action from posting an announcement.
    runInBackground("muting a client", [=] { return storeClientMute(accountId, client); }, {});
}

} // namespace MuteActions

} // namespace nuvra::settings

// namespace MuteActions
