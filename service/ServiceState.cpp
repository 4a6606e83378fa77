/*
 * Turns a JSON sample into an in-memory store of accounts, tweets, lists, searches and messages,
 * and renders those records as JSON objects for a given viewer. load fills the store and sets the
 * id counter, which newId then advances for new records such as the tweets of addTweet. The render
 * methods start from the stored static fields and work out counts and viewer flags on each call,
 * so a change to the store shows in the next rendering. load also clears the counter and the id
 * file's name, so keepIdsIn has to be called after it. The text helpers at the end supply
 * escaping, entity positions and short links to both new tweets and rendered messages.
 */
#include "ServiceState.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdio>

namespace nuvra::service {

namespace {

// Accepts ids written as strings or as JSON numbers, so ["12", 34] gives "12" and "34". A value
// that is absent or not an array gives an empty list.
QStringList toStringList(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out.append(v.isString() ? v.toString() : QString::number(v.toInteger()));
    return out;
}

} // namespace

// Records are read in dependency order: users come before tweets because a tweet is kept only if
// its author is known. A parse failure returns before the state is touched, while the check at the
// end runs after the old contents are gone, so a false result from there leaves the newly read
// data in place.
bool ServiceState::load(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Valid JSON whose top level is an array is refused here as well.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("sample data is not a JSON object: ") + parseError.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    *this = ServiceState{};
    consumerKey = root.value(QLatin1String("consumer")).toObject().value(QLatin1String("key")).toString();
    consumerSecret = root.value(QLatin1String("consumer")).toObject().value(QLatin1String("secret")).toString();

    // Highest id seen across users, tweets, lists, searches and messages. They share one number
    // space, so a new id must lie above the largest of them.
    qint64 maxId = 0;
    for (const QJsonValue& v : root.value(QLatin1String("users")).toArray()) {
        QJsonObject o = v.toObject();
        ServiceUser u;
        u.id = o.value(QLatin1String("id_str")).toString();
        // take removes the field from the object that becomes the profile. renderUser copies the
        // profile into its answer, so a token merely read here would be sent out with it.
        u.token = o.take(QLatin1String("token")).toString();
        u.tokenSecret = o.take(QLatin1String("token_secret")).toString();
        u.following = toStringList(o.take(QLatin1String("following")));
        for (const QString& id : toStringList(o.take(QLatin1String("favorites"))))
            u.favorites.append(id.toLongLong());
        const QStringList blocked = toStringList(o.take(QLatin1String("blocked")));
        const QStringList muted = toStringList(o.take(QLatin1String("muted")));
        u.blocked = QSet<QString>(blocked.begin(), blocked.end());
        u.muted = QSet<QString>(muted.begin(), muted.end());
        // Assigned after the take calls, so that it holds what they left behind. id_str is only
        // read and stays in.
        u.profile = o;
        if (u.id.isEmpty())
            continue;
        maxId = std::max(maxId, u.id.toLongLong());
        userOrder.append(u.id);
        users.insert(u.id, u);
    }
    for (const QJsonValue& v : root.value(QLatin1String("tweets")).toArray()) {
        QJsonObject o = v.toObject();
        ServiceTweet t;
        // Fields held in the struct are taken out of core, so there is one place to change them
        // and renderTweet inserts their current value.
        t.id = o.take(QLatin1String("id_str")).toString().toLongLong();
        t.userId = o.take(QLatin1String("user_id_str")).toString();
        t.retweetOf = o.take(QLatin1String("retweeted_status_id_str")).toString().toLongLong();
        // Read without taking it out: renderTweet sends quoted_status_id_str straight from core
        // and adds just the numeric form from quoteOf.
        if (o.contains(QLatin1String("quoted_status_id_str")))
            t.quoteOf = o.value(QLatin1String("quoted_status_id_str")).toString().toLongLong();
        t.favoriteCount = o.take(QLatin1String("favorite_count")).toInt();
        t.retweetCount = o.take(QLatin1String("retweet_count")).toInt();
        t.core = o;
        // An id that is absent or not a number converts to 0 and is dropped here. This also lets 0
        // in retweetOf and quoteOf mean "none".
        if (t.id <= 0 || !users.contains(t.userId))
            continue;
        maxId = std::max(maxId, t.id);
        tweets[t.id] = t;
    }
    for (const QJsonValue& v : root.value(QLatin1String("lists")).toArray()) {
        const QJsonObject o = v.toObject();
        ServiceList l;
        l.id = o.value(QLatin1String("id_str")).toString();
        l.name = o.value(QLatin1String("name")).toString();
        l.slug = o.value(QLatin1String("slug")).toString();
        l.description = o.value(QLatin1String("description")).toString();
        // The default applies when mode is absent or not a string; an empty string is kept as it
        // is.
        l.mode = o.value(QLatin1String("mode")).toString(QStringLiteral("public"));
        l.ownerId = o.value(QLatin1String("owner_id_str")).toString();
        l.createdAt = o.value(QLatin1String("created_at")).toString();
        l.members = toStringList(o.value(QLatin1String("members")));
        const QStringList subs = toStringList(o.value(QLatin1String("subscribers")));
        l.subscribers = QSet<QString>(subs.begin(), subs.end());
        maxId = std::max(maxId, l.id.toLongLong());
        lists.append(l);
    }
    for (const QJsonValue& v : root.value(QLatin1String("saved_searches")).toArray()) {
        const QJsonObject o = v.toObject();
        // Filled by position: the order must match the declaration of ServiceSavedSearch. The five
        // members are all strings, so a swap would still compile.
        ServiceSavedSearch s{o.value(QLatin1String("id_str")).toString(),
                             o.value(QLatin1String("owner_id_str")).toString(),
                             o.value(QLatin1String("name")).toString(), o.value(QLatin1String("query")).toString(),
                             o.value(QLatin1String("created_at")).toString()};
        maxId = std::max(maxId, s.id.toLongLong());
        savedSearches.append(s);
    }
    for (const QJsonValue& v : root.value(QLatin1String("direct_messages")).toArray()) {
        const QJsonObject o = v.toObject();
        ServiceMessage m;
        m.id = o.value(QLatin1String("id")).toString();
        // Milliseconds written as a string. A JSON number would read as 0 here, which
        // moveDatesNear takes as undated and leaves alone.
        m.createdMs = o.value(QLatin1String("created_timestamp")).toString().toLongLong();
        m.senderId = o.value(QLatin1String("sender_id")).toString();
        m.recipientId = o.value(QLatin1String("recipient_id")).toString();
        m.text = o.value(QLatin1String("text")).toString();
        m.attachment = o.value(QLatin1String("attachment")).toObject();
        maxId = std::max(maxId, m.id.toLongLong());
        messages.append(m);
    }
    // Establishes the newest-first order by id. Ids are compared as numbers because as strings "9"
    // would sort above "10".
    std::sort(messages.begin(), messages.end(),
              [](const ServiceMessage& a, const ServiceMessage& b) { return a.id.toLongLong() > b.id.toLongLong(); });
    // Needs tweets and messages loaded already, since it shifts both by one amount taken from the
    // tweets.
    moveDatesNear(QDateTime::currentDateTimeUtc());
    for (const QJsonValue& v : root.value(QLatin1String("trend_places")).toArray()) {
        const QJsonObject o = v.toObject();
        TrendPlace p;
        p.woeid = o.value(QLatin1String("woeid")).toInt();
        p.name = o.value(QLatin1String("name")).toString();
        p.country = o.value(QLatin1String("country")).toString();
        p.countryCode = o.value(QLatin1String("countryCode")).toString();
        p.placeType = o.value(QLatin1String("placeType")).toInt(12);
        p.lat = o.value(QLatin1String("lat")).toDouble();
        p.lon = o.value(QLatin1String("long")).toDouble();
        p.trends = toStringList(o.value(QLatin1String("trends")));
        places.append(p);
    }
    // Leaves a gap above the sample's ids. With a highest id of 5000 the counter starts at 6000,
    // and the first newId gives 6002.
    nextId = maxId + 1000;
    if (consumerKey.isEmpty() || users.isEmpty()) {
        if (error)
            *error = QStringLiteral("sample data lacks a consumer or users");
        return false;
    }
    return true;
}

// Gives nullptr for an unknown id. The pointer goes into the hash, so it must not be kept across
// an insertion or removal of users.
ServiceUser* ServiceState::user(const QString& id) {
    auto it = users.find(id);
    return it == users.end() ? nullptr : &*it;
}

// Walks through the users, as the hash is keyed by id, and ignores case when comparing names.
ServiceUser* ServiceState::userByScreenName(const QString& screenName) {
    for (auto it = users.begin(); it != users.end(); ++it)
        if (it->profile.value(QLatin1String("screen_name")).toString().compare(screenName, Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

// Users without a token are passed over; otherwise an empty token in a request would match the
// first of them. The comparison is exact, case included.
ServiceUser* ServiceState::userByToken(const QString& token) {
    for (auto it = users.begin(); it != users.end(); ++it)
        if (!it->token.isEmpty() && it->token == token)
            return &*it;
    return nullptr;
}

// Gives nullptr for an unknown id. The map's nodes stay put, so the pointer survives the adding of
// other tweets, unlike those from user and list.
ServiceTweet* ServiceState::tweet(qint64 id) {
    auto it = tweets.find(id);
    return it == tweets.end() ? nullptr : &it->second;
}

// The pointer goes into the list's own storage: adding or removing a list can invalidate it.
ServiceList* ServiceState::list(const QString& id) {
    for (ServiceList& l : lists)
        if (l.id == id)
            return &l;
    return nullptr;
}

// Advances the counter by 1 to 7 depending on its current value, so ids rise but are not
// consecutive: 1001 is followed by 1002, 1004, 1008. Tweets and messages are ordered by id, which
// relies on this rise.
QString ServiceState::newId() {
    nextId += 1 + (nextId % 7);
    // Written before the id is handed out: a service stopped at any moment after that knows it.
    if (!idsFile.isEmpty()) {
        // QSaveFile replaces the target on commit, so a write that breaks off leaves the previous
        // number readable. A failure is reported on stderr and the id is handed out all the same.
        QSaveFile file(idsFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(nextId)) < 0 || !file.commit())
            std::fprintf(stderr, "cannot keep the last id in %s\n", qPrintable(idsFile));
    }
    return QString::number(nextId);
}

// Call after load, which resets both the counter and the file name. The larger of the two numbers
// wins: with 6000 from the sample and 7500 in the file, numbering goes on from 7500. A file that
// is absent or holds no number changes nothing, and the file is first written by the next newId.
void ServiceState::keepIdsIn(const QString& file) {
    idsFile = file;
    if (file.isEmpty())
        return;
    QFile kept(file);
    if (kept.open(QIODevice::ReadOnly))
        nextId = std::max(nextId, kept.readAll().trimmed().toLongLong());
}

// False for an unknown viewer, which includes an empty viewer id when no user has it.
bool ServiceState::isFollowing(const QString& viewerId, const QString& userId) const {
    const auto it = users.constFind(viewerId);
    return it != users.constEnd() && it->following.contains(userId);
}

// Counts by scanning the tweets; retweets are tweets of their own here and count too.
int ServiceState::statusesCount(const QString& userId) const {
    int count = 0;
    for (const auto& [id, t] : tweets)
        count += t.userId == userId ? 1 : 0;
    return count;
}

// Starts from the stored profile and overwrites the computed fields, so counts in the sample have
// no effect. An unknown id gives an empty object. One call scans users, lists and tweets, which
// adds up when many tweets are rendered.
QJsonObject ServiceState::renderUser(const QString& id, const QString& viewerId, bool withStatus) const {
    const auto it = users.constFind(id);
    if (it == users.constEnd())
        return {};
    QJsonObject o = it->profile;
    o.insert(QStringLiteral("id"), id.toLongLong());
    o.insert(QStringLiteral("id_str"), id);
    // Followers are not stored: they are the users whose following list holds this id. Changing
    // one following list therefore updates both sides.
    int followers = 0;
    for (const ServiceUser& other : users)
        followers += other.following.contains(id) ? 1 : 0;
    int listed = 0;
    for (const ServiceList& l : lists)
        listed += l.members.contains(id) ? 1 : 0;
    o.insert(QStringLiteral("followers_count"), followers);
    o.insert(QStringLiteral("friends_count"), it->following.size());
    o.insert(QStringLiteral("listed_count"), listed);
    o.insert(QStringLiteral("favourites_count"), it->favorites.size());
    o.insert(QStringLiteral("statuses_count"), statusesCount(id));
    o.insert(QStringLiteral("following"), isFollowing(viewerId, id));
    o.insert(QStringLiteral("follow_request_sent"), false);
    o.insert(QStringLiteral("notifications"), false);
    const QString image = o.value(QLatin1String("profile_image_url_https")).toString();
    o.insert(QStringLiteral("profile_image_url"), image);
    if (withStatus) {
        // The map ascends by id, so the first match from the end is the user's newest tweet.
        for (auto t = tweets.rbegin(); t != tweets.rend(); ++t)
            if (t->second.userId == id) {
                // Starting at depth 1 leaves room for one embedded tweet. The tweet's own user is
                // removed, as it would repeat the object being built. There is no endless
                // recursion because renderTweet asks for users without a status.
                QJsonObject status = renderTweet(t->first, viewerId, true, 1);
                status.remove(QStringLiteral("user"));
                o.insert(QStringLiteral("status"), status);
                break;
            }
    }
    return o;
}

// Embeds retweeted and quoted tweets while depth is below 2: from 0, a retweet of a quoting tweet
// shows the original and the tweet that one quotes, and nothing deeper. The limit also ends tweets
// that refer to each other in a circle. An unknown id gives an empty object.
QJsonObject ServiceState::renderTweet(qint64 id, const QString& viewerId, bool extended, int depth) const {
    const auto found = tweets.find(id);
    if (found == tweets.end())
        return {};
    const ServiceTweet& t = found->second;
    QJsonObject o = t.core;
    o.insert(QStringLiteral("id"), t.id);
    o.insert(QStringLiteral("id_str"), QString::number(t.id));
    o.insert(QStringLiteral("user"), renderUser(t.userId, viewerId));
    o.insert(QStringLiteral("truncated"), false);
    // Sent as explicit nulls, replacing whatever core holds under these keys.
    for (const char* key : {"geo", "coordinates", "place", "contributors"})
        o.insert(QLatin1String(key), QJsonValue::Null);
    // The numeric reply ids are derived from the string forms in core, which are the ones to set.
    // A default QJsonValue is null, so a tweet that replies to nothing gets null rather than 0.
    const QString replyTo = o.value(QLatin1String("in_reply_to_status_id_str")).toString();
    const QString replyUser = o.value(QLatin1String("in_reply_to_user_id_str")).toString();
    o.insert(QStringLiteral("in_reply_to_status_id"),
             replyTo.isEmpty() ? QJsonValue() : QJsonValue(replyTo.toLongLong()));
    o.insert(QStringLiteral("in_reply_to_user_id"),
             replyUser.isEmpty() ? QJsonValue() : QJsonValue(replyUser.toLongLong()));
    if (replyTo.isEmpty()) {
        o.insert(QStringLiteral("in_reply_to_status_id_str"), QJsonValue::Null);
        // A tweet can be addressed to a user without answering a particular tweet, so a stored
        // screen name is kept even when there is no status id.
        o.insert(QStringLiteral("in_reply_to_screen_name"), o.value(QLatin1String("in_reply_to_screen_name")).isString()
                                                                ? o.value(QLatin1String("in_reply_to_screen_name"))
                                                                : QJsonValue());
    }
    if (replyUser.isEmpty())
        o.insert(QStringLiteral("in_reply_to_user_id_str"), QJsonValue::Null);

    // Counters and the viewer's flags belong to the original tweet of a retweet.
    const qint64 original = t.retweetOf && tweets.count(t.retweetOf) ? t.retweetOf : t.id;
    // The lookup cannot fail: original is either a tweet just found in the map or this tweet
    // itself. When the retweeted tweet is gone, the retweet falls back to its own counters.
    const ServiceTweet& counted = tweets.find(original)->second;
    o.insert(QStringLiteral("favorite_count"), counted.favoriteCount);
    o.insert(QStringLiteral("retweet_count"), counted.retweetCount);
    const auto viewer = users.constFind(viewerId);
    o.insert(QStringLiteral("favorited"), viewer != users.constEnd() && viewer->favorites.contains(original));
    bool retweeted = false;
    // No flag is stored for this: the viewer has retweeted if a tweet of theirs points to the
    // original. If 20 retweets 10, both 10 and 20 read as retweeted for the author of 20.
    for (const auto& [otherId, other] : tweets)
        if (other.retweetOf == original && other.userId == viewerId) {
            retweeted = true;
            break;
        }
    o.insert(QStringLiteral("retweeted"), retweeted);

    if (t.retweetOf) {
        if (depth < 2 && tweets.count(t.retweetOf))
            o.insert(QStringLiteral("retweeted_status"), renderTweet(t.retweetOf, viewerId, extended, depth + 1));
    }
    // The flag and the id are sent even when the quoted tweet is gone or the depth limit is
    // reached; just the embedded object is left out.
    if (t.quoteOf) {
        o.insert(QStringLiteral("is_quote_status"), true);
        o.insert(QStringLiteral("quoted_status_id"), t.quoteOf);
        if (depth < 2 && tweets.count(t.quoteOf))
            o.insert(QStringLiteral("quoted_status"), renderTweet(t.quoteOf, viewerId, extended, depth + 1));
    } else {
        o.insert(QStringLiteral("is_quote_status"), false);
    }
    // The short form renames full_text to text and keeps its full length, which agrees with
    // truncated being false. Embedded tweets were given the same flag and have been converted by
    // their own call.
    if (!extended) {
        o.insert(QStringLiteral("text"), o.take(QLatin1String("full_text")));
        o.remove(QStringLiteral("display_text_range"));
    }
    return o;
}

// Membership and subscription counts come from the stored sets at each call. For the owner "ann"
// and the slug "news", uri is "/ann/lists/news" and full_name is "@ann/news".
QJsonObject ServiceState::renderList(const ServiceList& l, const QString& viewerId) const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), l.id.toLongLong());
    o.insert(QStringLiteral("id_str"), l.id);
    o.insert(QStringLiteral("name"), l.name);
    o.insert(QStringLiteral("slug"), l.slug);
    o.insert(QStringLiteral("description"), l.description);
    o.insert(QStringLiteral("mode"), l.mode);
    o.insert(QStringLiteral("created_at"), l.createdAt);
    o.insert(QStringLiteral("member_count"), l.members.size());
    o.insert(QStringLiteral("subscriber_count"), l.subscribers.size());
    o.insert(QStringLiteral("following"), l.subscribers.contains(viewerId));
    const QString screenName = users.value(l.ownerId).profile.value(QLatin1String("screen_name")).toString();
    o.insert(QStringLiteral("uri"), QStringLiteral("/") + screenName + QStringLiteral("/lists/") + l.slug);
    o.insert(QStringLiteral("full_name"), QStringLiteral("@") + screenName + QStringLiteral("/") + l.slug);
    o.insert(QStringLiteral("user"), renderUser(l.ownerId, viewerId));
    return o;
}

// Entities are worked out on each call rather than stored. The map of expanded links is empty, so
// t.co links yield no url entity and other links stand for themselves.
QJsonObject ServiceState::renderMessage(const ServiceMessage& m) const {
    QJsonObject data{{QStringLiteral("text"), m.text},
                     {QStringLiteral("entities"), TweetText::entitiesFor(TweetText::escapeHtml(m.text), {}, this)}};
    if (!m.attachment.isEmpty()) {
        // Message media are private: their files are served only to signed requests.
        QJsonObject attachment = m.attachment;
        // JSON values are copied, so the changed media object has to be put back into the
        // attachment, and the attachment into data. The stored message keeps its /media/ address.
        QJsonObject media = attachment.value(QLatin1String("media")).toObject();
        QString url = media.value(QLatin1String("media_url_https")).toString();
        url.replace(QLatin1String("{{base}}/media/"), QLatin1String("{{base}}/dm_media/"));
        media.insert(QStringLiteral("media_url_https"), url);
        attachment.insert(QStringLiteral("media"), media);
        data.insert(QStringLiteral("attachment"), attachment);
    }
    QJsonObject create{{QStringLiteral("target"), QJsonObject{{QStringLiteral("recipient_id"), m.recipientId}}},
                       {QStringLiteral("sender_id"), m.senderId},
                       {QStringLiteral("message_data"), data}};
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("message_create")},
                       {QStringLiteral("id"), m.id},
                       {QStringLiteral("created_timestamp"), QString::number(m.createdMs)},
                       {QStringLiteral("message_create"), create}};
}

// Stores a new tweet with zero counters and returns its id. Values in extras survive unless set
// below: date, text, entities, source and language are overwritten, while reply fields and a
// display range are kept.
qint64 ServiceState::addTweet(const QString& userId, const QString& text, const QJsonObject& extras) {
    ServiceTweet t;
    // Taken first because the short links below are derived from it.
    t.id = newId().toLongLong();
    t.userId = userId;
    QHash<QString, QString> expanded;
    // Links in new text are shortened as the service does.
    static const QRegularExpression kLinkPattern(QStringLiteral("https?://[^\\s]+"));
    QString shortened = text;
    qsizetype offset = 0;
    auto match = kLinkPattern.match(shortened, offset);
    while (match.hasMatch()) {
        const QString original = match.captured();
        if (original.startsWith(QLatin1String("https://t.co/"))) {
            offset = match.capturedEnd();
        } else {
            // The search offset is added to the id so that links within one tweet get different
            // seeds. A first link at position 4 uses the id itself; its replacement is 23
            // characters long, so the next search starts at 27 and the next new link uses the id
            // plus 27.
            const QString link = TweetText::shortLink(static_cast<quint64>(t.id) + static_cast<quint64>(offset));
            expanded.insert(link, original);
            shortened.replace(match.capturedStart(), match.capturedLength(), link);
            offset = match.capturedStart() + link.size();
        }
        // Matched again on the changed text, from behind the last link, because the replacement
        // shifts what follows.
        match = kLinkPattern.match(shortened, offset);
    }
    // Escaping comes after shortening: the map then holds addresses as typed, and the short links
    // contain nothing to escape, so entitiesFor finds them in the map unchanged.
    const QString escaped = TweetText::escapeHtml(shortened);
    t.core = extras;
    t.core.insert(QStringLiteral("created_at"), twitterDate(QDateTime::currentDateTimeUtc()));
    t.core.insert(QStringLiteral("full_text"), escaped);
    t.core.insert(QStringLiteral("entities"), TweetText::entitiesFor(escaped, expanded, this));
    // By default the whole escaped text is displayed. The end is counted in code points, like the
    // entity indices.
    if (!t.core.contains(QLatin1String("display_text_range")))
        t.core.insert(QStringLiteral("display_text_range"),
                      QJsonArray{0, TweetText::codePoints(escaped, static_cast<int>(escaped.size()))});
    t.core.insert(QStringLiteral("source"),
                  QStringLiteral("<a href=\"https://nuvra.example/\" rel=\"nofollow\">Nuvra</a>"));
    t.core.insert(QStringLiteral("lang"), QStringLiteral("en"));
    // extras carries the quote as a string in core; quoteOf has to be set from it because
    // renderTweet decides by quoteOf.
    if (t.core.contains(QLatin1String("quoted_status_id_str")))
        t.quoteOf = t.core.value(QLatin1String("quoted_status_id_str")).toString().toLongLong();
    tweets[t.id] = t;
    return t.id;
}

namespace {
// The service's date format; every date it writes is in UTC.
const QString kTwitterDateFormat = QStringLiteral("ddd MMM dd HH:mm:ss +0000 yyyy");
} // namespace

// The C locale keeps day and month names English on any system. The +0000 is literal text in the
// format, so the parsed time comes out as local; setTimeSpec then relabels it as UTC without
// moving the clock reading. Text in another form gives an invalid date.
QDateTime ServiceState::parseTwitterDate(const QString& text) {
    QDateTime time = QLocale::c().toDateTime(text, kTwitterDateFormat);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// The sample file is fixed, but a demo whose every status reads as years old is not what a user
// meets: the statuses and messages move together so that the newest is a few minutes old, their
// spacing as in the file.
void ServiceState::moveDatesNear(const QDateTime& now) {
    // First pass: the newest readable tweet date decides the shift. Messages have no say in it,
    // and without such a date they are not moved either.
    QDateTime newest;
    for (const auto& [id, t] : tweets) {
        const QDateTime time = parseTwitterDate(t.core.value(QLatin1String("created_at")).toString());
        if (time.isValid() && (!newest.isValid() || time > newest))
            newest = time;
    }
    if (!newest.isValid())
        return;
    // With the newest tweet at 12:00 and now at 12:10, the shift is 600 - 180 = 420 seconds, which
    // puts that tweet at 12:07. A sample dated in the future gives a negative shift and moves
    // back.
    const qint64 shift = newest.secsTo(now) - 3 * 60;
    for (auto& [id, t] : tweets) {
        const QDateTime time = parseTwitterDate(t.core.value(QLatin1String("created_at")).toString());
        if (time.isValid())
            t.core.insert(QStringLiteral("created_at"), twitterDate(time.addSecs(shift)));
    }
    // Messages take the same shift, in milliseconds, to keep their distance from the tweets.
    // Entries without a time stay at 0.
    qint64 newestMessage = 0;
    for (ServiceMessage& m : messages) {
        if (m.createdMs > 0)
            m.createdMs += shift * 1000;
        newestMessage = std::max(newestMessage, m.createdMs);
    }
    // Messages stay in the past too, so one sent now is the newest of its conversation.
    const qint64 latest = now.toMSecsSinceEpoch() - 2 * 60 * 1000;
    // A message later than the newest tweet can land in the future. If it was 5 minutes later it
    // is now at 12:12 while the limit is 12:08, so the dated messages all go back 4 minutes and
    // keep their spacing.
    if (newestMessage > latest)
        for (ServiceMessage& m : messages)
            if (m.createdMs > 0)
                m.createdMs -= newestMessage - latest;
}

// Converts to UTC first because the format writes +0000 whatever the time's zone: 14:30 at two
// hours ahead of UTC is written as 12:30.
QString ServiceState::twitterDate(const QDateTime& time) {
    return QLocale::c().toString(time.toUTC(), kTwitterDateFormat);
}

namespace TweetText {

// Replaces character by character, so the ampersands it writes are not escaped again. Text that is
// already escaped must not be passed in, as its ampersands would be escaped a second time. Quotes
// are left as they are.
QString escapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// A surrogate pair counts as one, an unpaired surrogate also as one, and a position past the end
// stops at the end. For "a", an emoji and "b", position 3 is the start of "b" and gives 2.
int codePoints(const QString& text, int utf16Pos) {
    int count = 0;
    for (int i = 0; i < utf16Pos && i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// Positions refer to the escaped text, so it must be the very string that is sent. Without a state
// there is nobody to look mentions up in, and none are listed.
QJsonObject entitiesFor(const QString& escaped, const QHash<QString, QString>& expanded, const ServiceState* state) {
    // The lookbehind skips a # inside a word and one right after an ampersand, as in a numeric
    // character reference. The Unicode option lets \w match letters beyond ASCII.
    static const QRegularExpression kHashtag(QStringLiteral("(?<![\\w&])#(\\w+)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    // The lookbehind keeps the @ of a mail address from counting as a mention.
    static const QRegularExpression kMention(QStringLiteral("(?<!\\w)@(\\w{1,15})"));
    static const QRegularExpression kLink(QStringLiteral("https?://[^\\s]+"));
    // The whole match is measured, sign included, and the end is exclusive: "#tag" in "hi #tag"
    // gives 3 and 7.
    auto indices = [&](const QRegularExpressionMatch& m) {
        return QJsonArray{codePoints(escaped, static_cast<int>(m.capturedStart())),
                          codePoints(escaped, static_cast<int>(m.capturedEnd()))};
    };
    QJsonArray hashtags, mentions, urls;
    for (auto it = kHashtag.globalMatch(escaped); it.hasNext();) {
        const auto m = it.next();
        hashtags.append(QJsonObject{{QStringLiteral("text"), m.captured(1)}, {QStringLiteral("indices"), indices(m)}});
    }
    for (auto it = kMention.globalMatch(escaped); it.hasNext();) {
        const auto m = it.next();
        // The look-up is declared non-const, hence the cast; the user is just read here. Names
        // nobody has remain plain text, and a found name is given as spelled in the profile, not
        // as typed.
        const ServiceUser* u = state ? const_cast<ServiceState*>(state)->userByScreenName(m.captured(1)) : nullptr;
        if (!u)
            continue;
        mentions.append(QJsonObject{{QStringLiteral("screen_name"), u->profile.value(QLatin1String("screen_name"))},
                                    {QStringLiteral("name"), u->profile.value(QLatin1String("name"))},
                                    {QStringLiteral("id"), u->id.toLongLong()},
                                    {QStringLiteral("id_str"), u->id},
                                    {QStringLiteral("indices"), indices(m)}});
    }
    for (auto it = kLink.globalMatch(escaped); it.hasNext();) {
        const auto m = it.next();
        const QString url = m.captured();
        // A link without an entry in the map is its own target.
        const QString target = expanded.value(url, url);
        QString display = target;
        display.remove(QRegularExpression(QStringLiteral("^https?://(www\\.)?")));
        // Longer addresses become 25 characters and an ellipsis, 26 in all; one of exactly 26 is
        // shown whole.
        if (display.size() > 26)
            display = display.left(25) + QChar(0x2026);
        if (!expanded.contains(url) && url.startsWith(QLatin1String("https://t.co/")))
            continue; // media and quote links are described elsewhere
        urls.append(QJsonObject{{QStringLiteral("url"), url},
                                {QStringLiteral("expanded_url"), target},
                                {QStringLiteral("display_url"), display},
                                {QStringLiteral("indices"), indices(m)}});
    }
    return QJsonObject{{QStringLiteral("hashtags"), hashtags},
                       {QStringLiteral("symbols"), QJsonArray{}},
                       {QStringLiteral("user_mentions"), mentions},
                       {QStringLiteral("urls"), urls}};
}

// Depends on the seed alone, so a seed gives the same link in every run. The code has ten
// characters, which makes a link 23 characters long.
QString shortLink(quint64 seed) {
    static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    // Unsigned arithmetic wraps around, which the mixing relies on.
    quint64 x = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    for (int i = 0; i < 10; ++i) {
        x ^= x >> 29;
        x *= 0xbf58476d1ce4e5b9ULL;
        // x carries over from one round to the next, so each character depends on the rounds
        // before it. The index comes from the upper bits, and sizeof minus one leaves out the
        // terminating zero of the alphabet.
        code += QLatin1Char(kAlphabet[(x >> 33) % (sizeof(kAlphabet) - 1)]);
    }
    return QStringLiteral("https://t.co/") + code;
}

} // namespace TweetText

} // namespace nuvra::service

// namespace TweetText
