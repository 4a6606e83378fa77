/*
 * Reads, posts, deletes, likes and retweets statuses held in the shared ServiceState, and
 * registers the handlers that do so. A handler looks its tweet up by id, checks the request,
 * changes the state and replies with the tweet as renderTweet shows it to the viewer. Likes and
 * retweets are first redirected to the original tweet by originalOf, so the counters and the
 * favorites list refer to one id however the client reached it. Posting does its checks before the
 * tweet is added, then completes the stored tweet with its display range and media.
 */
#include "Routes.h"

#include "platform/TweetTextParser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace nuvra::service {

namespace {

// The shared 404 reply, also used where a tweet exists but the viewer has no like on it to take
// back.
HttpResponse noStatus() {
    return Reply::error(404, 144, QStringLiteral("No status found with that ID."));
}

HttpResponse show(RouteContext& c) {
    // Text that is not a number converts to 0, which is then looked up like any other id.
    const qint64 id = c.param("id").toLongLong();
    if (!c.state.tweet(id))
        return noStatus();
    return Reply::json(c.state.renderTweet(id, c.viewerId, c.extended()));
}

HttpResponse lookup(RouteContext& c) {
    const QStringList ids = c.param("id").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The limit counts the ids as sent, before any lookup, so repeated and unknown ids count too:
    // 100 pass and 101 are refused.
    if (ids.size() > 100)
        return Reply::error(400, 195, QStringLiteral("Missing or invalid url parameter."));
    // The two reply forms treat unknown ids differently. With map set, an unknown id keeps its key
    // with a null value, so a client can tell which tweets are gone; in the plain array it is left
    // out, and the array may be shorter than the request.
    if (c.flag("map", false)) {
        QJsonObject map;
        for (const QString& id : ids)
            map.insert(id, c.state.tweet(id.toLongLong())
                               ? QJsonValue(c.state.renderTweet(id.toLongLong(), c.viewerId, c.extended()))
                               : QJsonValue());
        return Reply::json(QJsonObject{{QStringLiteral("id"), map}});
    }
    QJsonArray out;
    for (const QString& id : ids)
        if (c.state.tweet(id.trimmed().toLongLong()))
            out.append(c.state.renderTweet(id.trimmed().toLongLong(), c.viewerId, c.extended()));
    return Reply::json(out);
}

// Builds the entity for one upload. start and end are the position of the link in the full text;
// update passes the same link and range for each upload of a tweet, so the entities differ by
// upload and index alone.
QJsonObject mediaEntity(const ServiceState& state, const ServiceUpload& upload, const QString& link,
                        const QString& screenName, qint64 tweetId, int index, int start, int end) {
    // The media type is tested first, so a "video/" upload is a video even if its category ends in
    // "_gif". An "image/gif" upload becomes an animated_gif only through its category; otherwise
    // it is a photo.
    const QString type = upload.mediaType.startsWith(QLatin1String("video/")) ? QStringLiteral("video")
                         : upload.category.endsWith(QLatin1String("_gif"))    ? QStringLiteral("animated_gif")
                                                                              : QStringLiteral("photo");
    // An upload without known dimensions is described as 1280 by 720, which keeps the sizes and
    // the aspect ratio below free of zeros.
    const int w = upload.width > 0 ? upload.width : 1280;
    const int h = upload.height > 0 ? upload.height : 720;
    const QJsonObject size{
        {QStringLiteral("w"), w}, {QStringLiteral("h"), h}, {QStringLiteral("resize"), QStringLiteral("fit")}};
    // The {{base}} marker is put into the entity as literal text; nothing in this function
    // replaces it.
    const QString fileUrl = QStringLiteral("{{base}}/media/") + upload.fileName;
    // For a video or GIF the media_url fields must hold a still picture, so they point to a
    // thumbnail named after the upload id. The file itself is then linked from video_info.
    const QString picture = type == QLatin1String("photo")
                                ? fileUrl
                                : QStringLiteral("{{base}}/media/thumb-") + upload.id + QStringLiteral(".jpg");
    QJsonObject o{
        {QStringLiteral("id"), upload.id.toLongLong()},
        {QStringLiteral("id_str"), upload.id},
        {QStringLiteral("indices"), QJsonArray{start, end}},
        {QStringLiteral("media_url"), picture},
        {QStringLiteral("media_url_https"), picture},
        {QStringLiteral("url"), link},
        {QStringLiteral("display_url"), QStringLiteral("pic.twitter.com/") + link.mid(13)},
        {QStringLiteral("expanded_url"),
         QStringLiteral("https://twitter.com/") + screenName + QStringLiteral("/status/") + QString::number(tweetId) +
             QStringLiteral("/") +
             (type == QLatin1String("photo") ? QStringLiteral("photo/") : QStringLiteral("video/")) +
             QString::number(index + 1)},
        {QStringLiteral("type"), type},
        {QStringLiteral("sizes"),
         QJsonObject{{QStringLiteral("thumb"), QJsonObject{{QStringLiteral("w"), 150},
                                                           {QStringLiteral("h"), 150},
                                                           {QStringLiteral("resize"), QStringLiteral("crop")}}},
                     {QStringLiteral("small"), size},
                     {QStringLiteral("medium"), size},
                     {QStringLiteral("large"), size}}}};
    // Photos carry no video_info. Here w and h give the aspect ratio unreduced, for example 1280
    // and 720, and an animated GIF reports a duration of 0.
    if (type != QLatin1String("photo")) {
        QJsonArray variants{QJsonObject{{QStringLiteral("bitrate"), 832000},
                                        {QStringLiteral("content_type"), QStringLiteral("video/mp4")},
                                        {QStringLiteral("url"), fileUrl}}};
        o.insert(QStringLiteral("video_info"),
                 QJsonObject{{QStringLiteral("aspect_ratio"), QJsonArray{w, h}},
                             {QStringLiteral("duration_millis"), type == QLatin1String("video") ? 10000 : 0},
                             {QStringLiteral("variants"), variants}});
    }
    (void)state;
    return o;
}

// The id of the status an attachment_url links to, or empty. A status link is on the public web
// host, or on this service's own root, where a client pointed at the service builds its links.
QString quotedStatusId(const RouteContext& c) {
    // Anchored at the start but not at the end, so anything after the digits, such as a query
    // string, is ignored. The first group is the screen name and the second the id.
    static const QRegularExpression kPublicLink(
        QStringLiteral("^https?://(?:www\\.|mobile\\.)?(?:twitter|x)\\.com/(\\w+)/status/(\\d+)"));
    static const QRegularExpression kStatusPath(QStringLiteral("(\\w+)/status/(\\d+)"));
    const QString link = c.param("attachment_url");
    if (const auto m = kPublicLink.match(link); m.hasMatch())
        return m.captured(2);
    // The service's own root is rebuilt from the Host header of this request, so it follows
    // whatever name and port the client used. Without that header no link can be recognised as the
    // service's own.
    const QByteArray host = c.request.header("host");
    const QString ownRoot = QStringLiteral("http://") + QString::fromLatin1(host) + QLatin1Char('/');
    if (host.isEmpty() || !link.startsWith(ownRoot, Qt::CaseInsensitive))
        return {};
    // kStatusPath has no anchor of its own. Matching starts right after the root, and the anchor
    // option forces the match to begin there; without it, a status path buried deeper in the link
    // would be accepted. For host "a:80" the root is 12 characters long, so the match must start
    // at 12.
    const auto m = kStatusPath.match(link, ownRoot.size(), QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption);
    return m.hasMatch() ? m.captured(2) : QString();
}

HttpResponse update(RouteContext& c) {
    // The parameter must be present but may be empty: a tweet can consist of media or a quote
    // alone, which is decided further down.
    if (!c.has("status"))
        return Reply::error(400, 170, QStringLiteral("Missing required parameter: status."));
    QString text = c.param("status");
    ServiceUser& viewer = c.viewer();
    const QString screenName = viewer.profile.value(QLatin1String("screen_name")).toString();

    // Media must be uploaded, finalized and processed.
    QList<const ServiceUpload*> uploads;
    for (const QString& id : c.param("media_ids").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto it = c.state.uploads.constFind(id.trimmed());
        if (it == c.state.uploads.constEnd() || !it->finalized ||
            (!it->processing.isEmpty() && it->processing != QLatin1String("succeeded")))
            return Reply::error(400, 324, QStringLiteral("Some of the media IDs are invalid."));
        // These pointers lead into c.state.uploads and are used again after the tweet is added, so
        // nothing may insert into or remove from that container until the media entities are
        // built.
        uploads.append(&*it);
    }
    if (uploads.size() > 4)
        return Reply::error(400, 324, QStringLiteral("Too many media IDs."));
    // Checked after the uploads are resolved, because blank text is acceptable only with at least
    // one upload or an attachment_url.
    if (text.trimmed().isEmpty() && uploads.isEmpty() && !c.has("attachment_url"))
        return Reply::error(400, 170, QStringLiteral("Missing required parameter: status."));
    // Measured as clients measure before they post: links weigh 23, emoji and wide scripts 2.
    if (platform::TweetTextParser::parse(text).weightedLength >
        platform::TweetTextParser::defaultConfiguration().maxWeightedTweetLength)
        return Reply::error(403, 186, QStringLiteral("Tweet needs to be a bit shorter."));
    // Walks from the highest id down and stops at the viewer's newest tweet, so only that one is
    // compared: posting A, B and then A again is accepted. The new text is escaped before the
    // comparison because full_text is held in escaped form.
    for (auto it = c.state.tweets.rbegin(); it != c.state.tweets.rend(); ++it)
        if (it->second.userId == viewer.id) {
            if (!text.isEmpty() &&
                TweetText::escapeHtml(text) == it->second.core.value(QLatin1String("full_text")).toString())
                return Reply::error(403, 187, QStringLiteral("Status is a duplicate."));
            break;
        }

    QJsonObject extras;
    int displayStart = 0;
    if (c.has("in_reply_to_status_id")) {
        const ServiceTweet* parent = c.state.tweet(c.param("in_reply_to_status_id").toLongLong());
        // A reply to an unknown tweet is not refused; it is posted as an ordinary tweet without
        // the reply fields.
        if (parent) {
            const ServiceUser* author = c.state.user(parent->userId);
            const QString authorName = author->profile.value(QLatin1String("screen_name")).toString();
            extras.insert(QStringLiteral("in_reply_to_status_id_str"), QString::number(parent->id));
            extras.insert(QStringLiteral("in_reply_to_user_id_str"), parent->userId);
            extras.insert(QStringLiteral("in_reply_to_screen_name"), authorName);
            // Puts the people of the conversation in front of the text. If bob answers alice's
            // tweet, which mentions carol and bob, the prefix is "@alice @carol " and displayStart
            // is 14, so clients can hide those 14 characters.
            if (c.flag("auto_populate_reply_metadata", false)) {
                const QStringList excluded =
                    c.param("exclude_reply_user_ids").split(QLatin1Char(','), Qt::SkipEmptyParts);
                QString prefix;
                QStringList names;
                // The parent's author is added without consulting the excluded ids, which apply to
                // the mentions below. Viewers answering themselves are not mentioned.
                if (parent->userId != viewer.id)
                    names.append(authorName);
                for (const QJsonValue& m : parent->core.value(QLatin1String("entities"))
                                               .toObject()
                                               .value(QLatin1String("user_mentions"))
                                               .toArray()) {
                    const QJsonObject mention = m.toObject();
                    const QString id = mention.value(QLatin1String("id_str")).toString();
                    const QString name = mention.value(QLatin1String("screen_name")).toString();
                    // The names check keeps a person from appearing twice, for instance when the
                    // parent's author mentions their own account.
                    if (id != viewer.id && !excluded.contains(id) && !names.contains(name))
                        names.append(name);
                }
                for (const QString& name : names)
                    prefix += QLatin1Char('@') + name + QLatin1Char(' ');
                text = prefix + text;
                displayStart = TweetText::codePoints(prefix, static_cast<int>(prefix.size()));
            }
        }
    }
    if (c.has("attachment_url")) {
        const QString quotedId = quotedStatusId(c);
        // An unusable link refuses the whole post. A usable one is taken at its word: whether a
        // tweet with that id exists is not checked here.
        if (quotedId.isEmpty())
            return Reply::error(400, 44, QStringLiteral("attachment_url parameter is invalid."));
        extras.insert(QStringLiteral("quoted_status_id_str"), quotedId);
        extras.insert(
            QStringLiteral("quoted_status_permalink"),
            QJsonObject{{QStringLiteral("url"), TweetText::shortLink(quotedId.toULongLong())},
                        {QStringLiteral("expanded"), c.param("attachment_url")},
                        {QStringLiteral("display"),
                         c.param("attachment_url").section(QStringLiteral("://"), 1).left(25) + QChar(0x2026)}});
    }
    // The first change to the state. The error replies all come before it, so a refused post
    // leaves no tweet behind.
    const qint64 id = c.state.addTweet(viewer.id, text, extras);
    ServiceTweet& t = *c.state.tweet(id);
    // Read back from the stored tweet instead of taken from text, since escaping makes the two
    // differ in length and the ranges must fit what clients receive.
    const QString shown = t.core.value(QLatin1String("full_text")).toString();
    const int shownEnd = TweetText::codePoints(shown, static_cast<int>(shown.size()));
    // Set before the media link is appended, so the link lies outside the displayed range. The
    // text "hi" gets 0 to 2, while its media link starts at 3 after the space; with no text the
    // range is empty and the link starts at 0.
    t.core.insert(QStringLiteral("display_text_range"), QJsonArray{displayStart, shownEnd});
    if (!uploads.isEmpty()) {
        // The XOR gives shortLink a different input from the plain id, which is what a later tweet
        // quoting this one would pass.
        const QString link = TweetText::shortLink(static_cast<quint64>(id) ^ 0x5bd1e995ULL);
        const QString full = shown.isEmpty() ? link : shown + QLatin1Char(' ') + link;
        const int start = TweetText::codePoints(full, static_cast<int>(full.size() - link.size()));
        const int end = start + static_cast<int>(link.size());
        QJsonArray media;
        for (int i = 0; i < uploads.size(); ++i)
            media.append(mediaEntity(c.state, *uploads[i], link, screenName, id, i, start, end));
        // A QJsonObject taken from a value is a copy, so it has to be inserted into core again
        // after the change.
        QJsonObject entities = t.core.value(QLatin1String("entities")).toObject();
        // entities lists the first item alone and extended_entities all of them: three photos give
        // one entry here and three there.
        entities.insert(QStringLiteral("media"), QJsonArray{media.first()});
        t.core.insert(QStringLiteral("entities"), entities);
        t.core.insert(QStringLiteral("extended_entities"), QJsonObject{{QStringLiteral("media"), media}});
        t.core.insert(QStringLiteral("full_text"), full);
    }
    return Reply::json(c.state.renderTweet(id, c.viewerId, c.extended()));
}

HttpResponse destroy(RouteContext& c) {
    const qint64 id = c.id.toLongLong();
    const ServiceTweet* t = c.state.tweet(id);
    if (!t)
        return noStatus();
    if (t->userId != c.viewerId)
        return Reply::error(403, 183, QStringLiteral("You may not delete another user's status."));
    // Rendered while the tweet still exists, because the reply must show what was deleted. After
    // the erase, the id can no longer be found and t no longer points to a tweet.
    const QJsonObject rendered = c.state.renderTweet(id, c.viewerId, c.extended());
    // Deleting a retweet takes it off the original's count, which never goes below 0. Deleting an
    // original leaves its retweets stored; originalOf allows for that.
    if (t->retweetOf)
        if (ServiceTweet* original = c.state.tweet(t->retweetOf))
            original->retweetCount = std::max(0, original->retweetCount - 1);
    c.state.tweets.erase(id);
    return Reply::json(rendered);
}

// Follows a retweet to its original. One step is enough, because retweet resolves its target here
// before storing it. If 9 retweets 7, then 9 gives 7, but once 7 is deleted 9 gives 9. An unknown
// id comes back unchanged, so the caller's own lookup must still be checked.
qint64 originalOf(ServiceState& state, qint64 id) {
    const ServiceTweet* t = state.tweet(id);
    return t && t->retweetOf && state.tweet(t->retweetOf) ? t->retweetOf : id;
}

HttpResponse like(RouteContext& c) {
    const qint64 id = originalOf(c.state, c.param("id").toLongLong());
    ServiceTweet* t = c.state.tweet(id);
    if (!t)
        return noStatus();
    ServiceUser& viewer = c.viewer();
    // The favorites list guards the counter: each change to one is paired with a change to the
    // other, so a viewer is counted once per tweet.
    if (viewer.favorites.contains(id))
        return Reply::error(403, 139, QStringLiteral("You have already favorited this status."));
    viewer.favorites.prepend(id);
    ++t->favoriteCount;
    return Reply::json(c.state.renderTweet(id, c.viewerId, c.extended()));
}

HttpResponse unlike(RouteContext& c) {
    const qint64 id = originalOf(c.state, c.param("id").toLongLong());
    ServiceTweet* t = c.state.tweet(id);
    ServiceUser& viewer = c.viewer();
    // A tweet the viewer has not liked gets the same 404 as an unknown one, and its count is left
    // alone.
    if (!t || !viewer.favorites.contains(id))
        return noStatus();
    viewer.favorites.removeAll(id);
    t->favoriteCount = std::max(0, t->favoriteCount - 1);
    return Reply::json(c.state.renderTweet(id, c.viewerId, c.extended()));
}

// Scans the stored tweets and returns 0 when there is no match. original must be a real tweet id:
// ordinary tweets have 0 in retweetOf, so passing 0 would match the viewer's own posts. Both
// callers look the tweet up first.
qint64 viewersRetweet(const ServiceState& state, const QString& viewerId, qint64 original) {
    for (const auto& [id, t] : state.tweets)
        if (t.retweetOf == original && t.userId == viewerId)
            return id;
    return 0;
}

// A retweet is stored as a tweet of its own with its own id, so it takes its place in timelines by
// the time it was made. The reply shows this new tweet, not the original.
HttpResponse retweet(RouteContext& c) {
    const qint64 id = originalOf(c.state, c.id.toLongLong());
    ServiceTweet* original = c.state.tweet(id);
    if (!original)
        return noStatus();
    if (viewersRetweet(c.state, c.viewerId, id))
        return Reply::error(403, 327, QStringLiteral("You have already retweeted this Tweet."));
    const ServiceUser* author = c.state.user(original->userId);
    const QString originalText =
        TweetText::escapeHtml(QString()) + original->core.value(QLatin1String("full_text")).toString();
    const QString prefix =
        QStringLiteral("RT @") + author->profile.value(QLatin1String("screen_name")).toString() + QStringLiteral(": ");
    ServiceTweet rt;
    rt.id = c.state.newId().toLongLong();
    rt.userId = c.viewerId;
    rt.retweetOf = id;
    const QString full = prefix + originalText;
    rt.core = QJsonObject{
        {QStringLiteral("created_at"), ServiceState::twitterDate(QDateTime::currentDateTimeUtc())},
        {QStringLiteral("full_text"), full},
        {QStringLiteral("display_text_range"),
         QJsonArray{0, TweetText::codePoints(full, static_cast<int>(full.size()))}},
        {QStringLiteral("entities"), TweetText::entitiesFor(prefix, {}, &c.state)},
        {QStringLiteral("source"), QStringLiteral("<a href=\"https://nuvra.example/\" rel=\"nofollow\">Nuvra</a>")},
        {QStringLiteral("lang"), original->core.value(QLatin1String("lang"))}};
    c.state.tweets[rt.id] = rt;
    // Using original after the insertion relies on tweets keeping its elements in place, as
    // std::map does.
    ++original->retweetCount;
    return Reply::json(c.state.renderTweet(rt.id, c.viewerId, c.extended()));
}

HttpResponse unretweet(RouteContext& c) {
    const qint64 id = originalOf(c.state, c.id.toLongLong());
    ServiceTweet* original = c.state.tweet(id);
    if (!original)
        return noStatus();
    // With no retweet to undo, the request still succeeds and returns the original unchanged, so
    // repeating it does no harm.
    if (const qint64 rt = viewersRetweet(c.state, c.viewerId, id)) {
        c.state.tweets.erase(rt);
        original->retweetCount = std::max(0, original->retweetCount - 1);
    }
    return Reply::json(c.state.renderTweet(id, c.viewerId, c.extended()));
}

} // namespace

// Routes with {id} in the path have handlers that read c.id, while the others read the "id"
// parameter. Moving a handler from one kind to the other means changing where it gets its id.
void addStatusRoutes(QList<Route>& routes) {
    routes.append({"GET", QStringLiteral("statuses/show.json"), show});
    routes.append({"GET", QStringLiteral("statuses/lookup.json"), lookup});
    routes.append({"POST", QStringLiteral("statuses/lookup.json"), lookup});
    routes.append({"POST", QStringLiteral("statuses/update.json"), update});
    routes.append({"POST", QStringLiteral("statuses/destroy/{id}.json"), destroy});
    routes.append({"POST", QStringLiteral("favorites/create.json"), like});
    routes.append({"POST", QStringLiteral("favorites/destroy.json"), unlike});
    routes.append({"POST", QStringLiteral("statuses/retweet/{id}.json"), retweet});
    routes.append({"POST", QStringLiteral("statuses/unretweet/{id}.json"), unretweet});
}

} // namespace nuvra::service
