#include "timelines/StatusToggles.h"

#include "api/TwitterClient.h"
#include "model/ConfirmedMarks.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "store/Realm.h"

namespace nuvra::timelines {

namespace {

using Mark = model::ConfirmedMarks::Mark;

// The statuses a toggle's answer speaks for: the one acted on (when that is a retweet, the
// service acts on its original and answers with it), the one answered, and the one it carries.
QStringList markedIds(const api::JSON& json, const QString& actedOn) {
    QStringList ids{actedOn};
    for (const api::JSON& answered : {json, json["retweeted_status"]})
        if (const std::optional<QString> id = answered["id_str"].asString(); id && !ids.contains(*id))
            ids.append(*id);
    return ids;
}

// Holds the mark the service confirmed for those statuses, before the answer is parsed, so that a
// page read before the answer cannot undo it.
void confirmMark(const QStringList& ids, const QString& accountId, Mark mark, bool value) {
    for (const QString& id : ids)
        model::ConfirmedMarks::confirm(accountId, id, mark, value);
}

// Sets the mark on every stored copy of those statuses for the account, in one write.
void setStoredMark(const QStringList& ids, const QString& accountId, Mark mark, bool value) {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return;
    const QString property = mark == Mark::liked ? QStringLiteral("likedByMe") : QStringLiteral("retweetedByMe");
    const store::MaybeError error = realm->safeWrite([&] {
        for (const QString& id : ids)
            model::Status::storedCopies(*realm, accountId, id).setValue(property, value);
    });
    if (error)
        qCWarning(lcTimelines) << "could not store the mark:" << error->message;
}

std::optional<model::Status> parseReply(const api::JSON& json, const QString& accountId) {
    return model::Status::fromJson(json, accountId);
}

// The toggles of one mark of one status by one account, in the order they were sent. The service
// acts on them in that order, so the newest one's answer is the mark; an older answer that arrives
// after it (a slow like, then a quick unlike) is not, and is dropped. When the newest fails, the
// newest older success is what the service holds, and is applied then. Main thread.
class ToggleOrder {
public:
    using Apply = std::function<void()>;

    static quint64 send(const QString& key) {
        Entry& entry = entries()[key];
        ++entry.inFlight;
        entry.newestFailed = false;
        return ++entry.newest;
    }
    static void succeeded(const QString& key, quint64 ticket, const Apply& apply) {
        Entry& entry = entries()[key];
        if (ticket == entry.newest) {
            apply();
            entry.applied = ticket;
            entry.held = {};
        } else if (entry.newestFailed && ticket > entry.applied) {
            apply();
            entry.applied = ticket;
        } else if (!entry.newestFailed && ticket > entry.applied && ticket > entry.heldTicket) {
            entry.held = apply;
            entry.heldTicket = ticket;
        }
        finished(key, entry);
    }
    static void failed(const QString& key, quint64 ticket) {
        Entry& entry = entries()[key];
        if (ticket == entry.newest) {
            entry.newestFailed = true;
            if (entry.held && entry.heldTicket > entry.applied) {
                entry.held();
                entry.applied = entry.heldTicket;
            }
            entry.held = {};
        }
        finished(key, entry);
    }

private:
    struct Entry {
        quint64 newest = 0;
        quint64 applied = 0;
        int inFlight = 0;
        bool newestFailed = false;
        Apply held;
        quint64 heldTicket = 0;
    };
    static QHash<QString, Entry>& entries() {
        static QHash<QString, Entry> all;
        return all;
    }
    static void finished(const QString& key, Entry& entry) {
        if (--entry.inFlight <= 0)
            entries().remove(key);
    }
};

QString toggleKey(const QString& accountId, const QString& statusId, Mark mark) {
    return accountId + QLatin1Char(mark == Mark::liked ? 'L' : 'R') + statusId;
}

void setMark(model::Status& status, Mark mark, bool value) {
    if (mark == Mark::liked)
        status.setLikedByMe(value);
    else
        status.setRetweetedByMe(value);
}

// What the service's answer to a toggle changes in the store: the answered status's counts on its
// stored copies, and the mark on every copy of the statuses the answer speaks for.
void storeAnswer(const QStringList& ids, const QString& accountId, Mark mark, bool value,
                 const std::optional<model::Status>& reply) {
    if (!reply)
        return;
    if (mark == Mark::retweeted && value) {
        // The answer is the new retweet; only the status it carries is stored.
        const model::Status retweeted = reply->retweetedStatus();
        if (!retweeted.isNull())
            model::Status::updateStoredCopies(retweeted, accountId);
    } else {
        model::Status::updateStoredCopies(*reply, accountId);
    }
    setStoredMark(ids, accountId, mark, value);
}

// Sends the toggle of the mark. A status outside the store has its mark flipped at once; a request
// that fails puts it back before the caller hears of the failure. Stored copies follow the answer.
void toggle(Mark mark, model::Status status, const TimelineAccount& account, ToggleCompletion completion,
            ToggleFailure failure) {
    const auto client = account.clientOrUnavailable();
    const bool target = !(mark == Mark::liked ? status.likedByMe() : status.retweetedByMe());
    const QString id = status.id();
    const QString key = toggleKey(account.id, id, mark);
    const quint64 ticket = ToggleOrder::send(key);
    auto success = [account, completion = std::move(completion), mark, target, id, key,
                    ticket](const api::JSON& json, const api::HTTPResponse&) {
        ToggleOrder::succeeded(key, ticket, [json, account, completion, mark, target, id] {
            // Held before the answer is parsed, so that a page read before it cannot undo it.
            const QStringList ids = markedIds(json, id);
            confirmMark(ids, account.id, mark, target);
            const std::optional<model::Status> reply = parseReply(json, account.id);
            storeAnswer(ids, account.id, mark, target, reply);
            if (completion)
                completion(target, reply);
        });
    };
    auto failed = [status, mark, target, failure = std::move(failure), key,
                   ticket](const api::RequestError& error) mutable {
        ToggleOrder::failed(key, ticket);
        if (!status.isManaged())
            setMark(status, mark, !target);
        if (failure)
            failure(error);
    };
    if (mark == Mark::liked && target)
        client->likeStatus(id, std::nullopt, std::move(success), std::move(failed));
    else if (mark == Mark::liked)
        client->unlikeStatus(id, std::nullopt, std::move(success), std::move(failed));
    else if (target)
        client->retweetStatus(id, std::nullopt, std::move(success), std::move(failed));
    else
        client->unretweetStatus(id, std::nullopt, std::move(success), std::move(failed));
    if (!status.isManaged())
        setMark(status, mark, target);
}

} // namespace

void toggleLike(model::Status status, const TimelineAccount& account, ToggleCompletion completion,
                ToggleFailure failure) {
    platform::assertMainThread("toggleLike");
    toggle(Mark::liked, std::move(status), account, std::move(completion), std::move(failure));
}

void toggleRetweet(model::Status status, const TimelineAccount& account, ToggleCompletion completion,
                   ToggleFailure failure) {
    platform::assertMainThread("toggleRetweet");
    toggle(Mark::retweeted, std::move(status), account, std::move(completion), std::move(failure));
}

} // namespace nuvra::timelines
