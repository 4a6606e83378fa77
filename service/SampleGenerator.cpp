/*
 * Produces the sample data set as indented JSON text: users, tweets, lists, saved searches, direct
 * messages and trend places. The seed tables at the top feed small builders, which generate()
 * calls in an order that matters. Users come first, because mentions and screen names are looked
 * up in them; then tweets, which refer back to earlier tweets by index; then the counts and
 * relations that need the finished tweets. Choices come from remainders of the loop index and from
 * a generator with a fixed seed, and dates count from a fixed start, not from the clock.
 */
#include "SampleGenerator.h"

#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>

namespace nuvra::service {

namespace {

// The stand-in's test credentials: the consumer is the client's default setting.
const char* const kConsumerKey = "Qw3TnRk7LbV1xZc9HdM4sPf2G";
const char* const kConsumerSecret = "Tr0uQz5CmN8nOn2LwP4pJd5FpV1cWo1TyS5hRr5RrO4gFz8dIu";

// name, location and description are read as UTF-8, but id, screenName, token and secret as
// Latin-1, so those four must stay ASCII.
struct UserSeed {
    const char* id;
    const char* screenName;
    const char* name;
    const char* location;
    const char* description;
    const char* token;
    const char* secret;
    bool verified;
    bool isProtected;
};

// The position in this table is what the rest of the code refers to. Index 0 is the demo account,
// index 1 starts the conversation, the first six write the numbered tweets, and the follow table,
// the lists and the messages name users by index. Reordering rows changes all of these; a new row
// also needs its own entry in the follow table.
const UserSeed kUsers[] = {
    {"1000000001", "nuvra_demo", "Nuvra Demo", "Trieste", "Trying out #nuvra with @ada_lovelace and friends 🧪",
     "1000000001-NuvraDemoAccessToken0000000000000000000", "NuvraDemoTokenSecret000000000000000000000000", false,
     false},
    {"1000000002", "ada_lovelace", "Ada Lovelace 🧮", "London", "Analytical engines & poetry. #math",
     "1000000002-AdaAccessToken00000000000000000000000000", "AdaTokenSecret00000000000000000000000000000", false,
     false},
    {"1000000003", "grace_hopper", "Grace Hopper", "Arlington, VA", "It's easier to ask forgiveness than permission.",
     "1000000003-GraceAccessToken000000000000000000000000", "GraceTokenSecret000000000000000000000000000", false,
     false},
    {"1000000004", "zoe_writes", "Zoë Writes ✍️", "Zürich", "Stories, café notes and the odd 🐈 photo.", "", "",
     false, false},
    {"1000000005", "kenji_dev", "健二 Kenji", "東京", "C++ / Qt / 日本語 #cpp", "", "", false, false},
    {"1000000006", "news_bot", "News Bot 📰", "", "Automated headlines.", "", "", true, false},
    {"1000000007", "reader_one", "Reader One", "", "", "", "", false, false},
    {"1000000008", "reader_two", "Reader Two", "", "", "", "", false, false},
    {"1000000009", "reader_three", "Reader Three", "", "", "", "", false, false},
    {"1000000010", "reader_four", "Reader Four 🔒", "", "Private account.", "", "", false, true},
};
constexpr int kUserCount = int(sizeof(kUsers) / sizeof(kUsers[0]));
constexpr int kAuthorCount = 6; // the first six users write tweets
// The fixed positions of videos and GIFs go up to 450, so a smaller count loses some of them.
constexpr int kTweetCount = 500;
// Higher than the ids of the conversation, so tweets sorted by id keep the conversation as the
// oldest part.
constexpr qint64 kFirstTweetId = 1730000000000000000LL;

// The code that picks from this table and the next three uses their lengths as plain numbers: 16
// sentences, 8 emoji, 6 hashtags and 4 photo sizes. Adding or removing an entry means changing
// those remainders too.
const char* const kSentences[] = {
    "Shipping a new build today",
    "Reading about signal processing over coffee",
    "The conference talk is online now",
    "Refactored the parser and it is twice as fast",
    "Who else is watching the eclipse tonight?",
    "Notes from the meetup are up",
    "A small thread about timelines and paging",
    "Tried the new café around the corner, naïve latte art",
    "Weekend project: a tiny HTTP server",
    "Debugging a race condition, again",
    "Lovely sunset from the office window",
    "Unicode is fun: Grüße, こんにちは, Привет",
    "Benchmarks finally look right",
    "New blog post about OAuth signatures",
    "Long day, short commit",
    "Testing emoji in tweets",
};
// A mix of single code points, joined sequences and a flag, so that offsets in UTF-16 units, code
// points and visible characters all differ.
const char* const kEmoji[] = {"😀", "🎉", "👩‍💻", "🇮🇹", "❤️", "🧮", "𝕏", "🐈"};
const char* const kHashtags[] = {"#qt", "#cpp", "#nuvra", "#café", "#日本語", "#opensource"};
const QSize kPhotoSizes[] = {{600, 400}, {400, 600}, {500, 500}, {640, 360}};

// Minutes may be negative for a time before the start: 17 gives 08:17 on 1 November 2024, and
// -1440 gives 08:00 on the day before.
QString date(qint64 minutesAfterStart) {
    const QDateTime start(QDate(2024, 11, 1), QTime(8, 0), Qt::UTC);
    return ServiceState::twitterDate(start.addSecs(minutesAfterStart * 60));
}

QJsonObject sizesFor(int w, int h) {
    // small, medium and large share the picture's real size; thumb is a fixed 150 by 150 crop
    // whatever the size.
    const QJsonObject size{
        {QStringLiteral("w"), w}, {QStringLiteral("h"), h}, {QStringLiteral("resize"), QStringLiteral("fit")}};
    return QJsonObject{{QStringLiteral("thumb"), QJsonObject{{QStringLiteral("w"), 150},
                                                             {QStringLiteral("h"), 150},
                                                             {QStringLiteral("resize"), QStringLiteral("crop")}}},
                       {QStringLiteral("small"), size},
                       {QStringLiteral("medium"), size},
                       {QStringLiteral("large"), size}};
}

// Builds the profile together with the account's token and secret in one object. Each index is
// 100000 minutes older than the one before, so index 0 was created 500000 minutes before the start
// and index 1 600000. The text {{base}} stays in the addresses literally.
QJsonObject userObject(const UserSeed& u, int index) {
    QJsonObject o{
        {QStringLiteral("id_str"), QLatin1String(u.id)},
        {QStringLiteral("name"), QString::fromUtf8(u.name)},
        {QStringLiteral("screen_name"), QLatin1String(u.screenName)},
        {QStringLiteral("location"), QString::fromUtf8(u.location)},
        {QStringLiteral("description"), QString::fromUtf8(u.description)},
        {QStringLiteral("protected"), u.isProtected},
        {QStringLiteral("verified"), u.verified},
        {QStringLiteral("created_at"), date(-index * 100000LL - 500000)},
        {QStringLiteral("profile_image_url_https"),
         QStringLiteral("{{base}}/media/avatar-") + QLatin1String(u.screenName) + QStringLiteral("_normal.png")},
        {QStringLiteral("profile_banner_url"), QStringLiteral("{{base}}/media/banner-") + QLatin1String(u.screenName)},
        {QStringLiteral("profile_link_color"), QStringLiteral("1DA1F2")},
        {QStringLiteral("default_profile"), false},
        {QStringLiteral("geo_enabled"), false},
        {QStringLiteral("lang"), QJsonValue::Null},
        {QStringLiteral("url"), QJsonValue::Null}};
    QJsonObject entities{{QStringLiteral("description"), QJsonObject{{QStringLiteral("urls"), QJsonArray{}}}}};
    // The first five users get a website. The url field holds nothing but the short link, so the
    // entity's range runs from 0 to the link's length.
    if (index < 5) {
        const QString link = TweetText::shortLink(1000 + index);
        const QString site = QStringLiteral("https://") +
                             QLatin1String(u.screenName).toString().replace(QLatin1Char('_'), QLatin1Char('-')) +
                             QStringLiteral(".example.org");
        o.insert(QStringLiteral("url"), link);
        entities.insert(
            QStringLiteral("url"),
            QJsonObject{{QStringLiteral("urls"),
                         QJsonArray{QJsonObject{{QStringLiteral("url"), link},
                                                {QStringLiteral("expanded_url"), site},
                                                {QStringLiteral("display_url"), site.mid(8)},
                                                {QStringLiteral("indices"), QJsonArray{0, int(link.size())}}}}}});
    }
    o.insert(QStringLiteral("entities"), entities);
    o.insert(QStringLiteral("token"), QLatin1String(u.token));
    o.insert(QStringLiteral("token_secret"), QLatin1String(u.secret));
    return o;
}

// A conversation older than the other tweets, deep enough to page: ada_lovelace's status, her
// self-replies (one branching), replies from every other account (more than one search page), a
// reply chain five deep, and replies to replies.
constexpr qint64 kConversationFirstId = 1720000000000000000LL;
// With the seven tweets written before the loop and six answers inside it, the conversation comes
// to 143 tweets.
constexpr int kConversationReplies = 130;

// Builds one tweet of the conversation; parent and parentAuthor are both null for the root.
// Authors are compared by address, so both must be elements of kUsers: a copy of a seed would look
// like another person and add a mention to a self-reply.
QJsonObject conversationTweet(qint64 id, const UserSeed& author, qint64 minutes, const QString& text,
                              const QJsonObject* parent, const UserSeed* parentAuthor, const ServiceState& names) {
    const QString prefix = parentAuthor && parentAuthor != &author
                               ? QLatin1Char('@') + QLatin1String(parentAuthor->screenName) + QLatin1Char(' ')
                               : QString();
    // The visible range starts after the mention, measured on the escaped prefix because the text
    // is escaped too. "@ada_lovelace " has 14 characters, so "Which loom did you have in mind?"
    // has the range 14 to 46.
    const QString full = TweetText::escapeHtml(prefix + text);
    QJsonObject t{
        {QStringLiteral("id_str"), QString::number(id)},
        {QStringLiteral("user_id_str"), QLatin1String(author.id)},
        {QStringLiteral("created_at"), date(minutes)},
        {QStringLiteral("source"), QStringLiteral("<a href=\"https://nuvra.example/\" rel=\"nofollow\">Nuvra</a>")},
        {QStringLiteral("lang"), QStringLiteral("en")},
        {QStringLiteral("favorite_count"), int(id % 7)},
        {QStringLiteral("retweet_count"), 0},
        {QStringLiteral("full_text"), full},
        {QStringLiteral("display_text_range"),
         QJsonArray{TweetText::codePoints(full, int(TweetText::escapeHtml(prefix).size())),
                    TweetText::codePoints(full, int(full.size()))}},
        {QStringLiteral("entities"), TweetText::entitiesFor(full, {}, &names)}};
    // The reply fields are left out entirely for the root, rather than set to null.
    if (parent && parentAuthor) {
        t.insert(QStringLiteral("in_reply_to_status_id_str"), parent->value(QLatin1String("id_str")));
        t.insert(QStringLiteral("in_reply_to_user_id_str"), QLatin1String(parentAuthor->id));
        t.insert(QStringLiteral("in_reply_to_screen_name"), QLatin1String(parentAuthor->screenName));
    }
    return t;
}

// Returns the tweets in the order of their ids, each parent before its replies, since a reply
// copies the id from the finished parent object.
QJsonArray conversation(const ServiceState& names) {
    QJsonArray out;
    qint64 nextId = kConversationFirstId;
    const qint64 start = -24 * 60; // a day before the other tweets
    const UserSeed& ada = kUsers[1];
    // Appends one tweet, moves the id on by 1000 and returns a copy of the tweet. As it is a copy,
    // it stays valid as a parent while the array grows.
    auto add = [&](const UserSeed& author, qint64 minutes, const QString& text, const QJsonObject* parent,
                   const UserSeed* parentAuthor) {
        out.append(conversationTweet(nextId, author, start + minutes, text, parent, parentAuthor, names));
        nextId += 1000;
        return out.last().toObject();
    };
    const QJsonObject root = add(ada, 0, QStringLiteral("Notes on the Analytical Engine, a thread"), nullptr, nullptr);
    const QJsonObject first = add(ada, 5, QStringLiteral("1/ The engine weaves algebraic patterns"), &root, &ada);
    const QJsonObject second = add(ada, 10, QStringLiteral("2/ as the loom weaves flowers and leaves"), &first, &ada);
    add(ada, 20, QStringLiteral("A side note: the cards can be reused"), &root, &ada);
    // A chain five deep below the thread.
    const QJsonObject deep1 = add(kUsers[2], 30, QStringLiteral("Which loom did you have in mind?"), &second, &ada);
    // The first and second thread tweets, the question, this answer and the reply after it make up
    // the five levels under the root.
    const QJsonObject deep2 = add(ada, 35, QStringLiteral("Jacquard's, of course"), &deep1, &kUsers[2]);
    add(kUsers[3], 40, QStringLiteral("Jacquard looms still run in Lyon"), &deep2, &ada);
    // Replies from everyone else, a few of them answered in turn.
    const int others[] = {0, 2, 3, 4, 5, 6, 7};
    // Authors take turns through i % 7. The table leaves out index 1, who wrote the root, and also
    // 8 and 9; of the 130 replies the first four authors write 19 each and the other three 18.
    for (int i = 0; i < kConversationReplies; ++i) {
        const UserSeed& author = kUsers[others[i % 7]];
        const QJsonObject reply =
            add(author, 45 + i, QStringLiteral("Reply %1 to the engine notes").arg(i + 1), &root, &ada);
        // True for i = 3, 28, 53, 78, 103 and 128. The answer comes from the next author in turn,
        // who differs from the one answered, so it begins with a mention. It shares its minute
        // with the following reply, but its id is lower.
        if (i % 25 == 3)
            add(kUsers[others[(i + 1) % 7]], 46 + i, QStringLiteral("Agreed with reply %1").arg(i + 1), &reply,
                &author);
    }
    return out;
}

// A finished tweet with the two facts that later tweets ask about when they look back for one to
// retweet, answer or quote.
struct Built {
    QJsonObject json;
    QString author;
    bool isRetweet = false;
};

} // namespace

namespace SampleGenerator {

// Builds everything in memory and returns the text; it writes no file and keeps nothing between
// calls.
QByteArray generate() {
    ServiceState names; // only for resolving mentions while building entities
    QJsonArray users;
    for (int i = 0; i < kUserCount; ++i) {
        QJsonObject o = userObject(kUsers[i], i);
        ServiceUser u;
        u.id = QLatin1String(kUsers[i].id);
        u.profile = o;
        // Has to be complete before the first tweet, because retweets, replies and quotes read
        // screen names from these profiles and the entity builder receives the same object.
        names.users.insert(u.id, u);
        users.append(o);
    }

    QList<Built> tweets;
    // Counts retweets by the id of the original. The originals are already stored when a retweet
    // turns up, so the counts are written back after the loop.
    QHash<qint64, int> retweetsOf;
    // Must not be zero: shifts and exclusive-ors of zero give zero again, and the sequence would
    // stand still.
    quint64 seed = 0x9e3779b97f4a7c15ULL;
    // An xorshift step that returns a number from 0 to bound - 1; bound must be positive. All
    // callers share the one seed, so adding, removing or moving a call changes every later choice
    // in the data.
    auto next = [&seed](int bound) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return int(seed % quint64(bound));
    };
    // Ids rise with the index, as the dates do. The step of 1000003 leaves room between two tweets
    // for the media ids, which are the tweet's id plus 100 to 103.
    auto idAt = [](int i) { return kFirstTweetId + qint64(i) * 1000003LL; };

    // Each pass appends exactly one entry to tweets, also on the early continue for a retweet. So
    // tweets[j] is the tweet made at index j, which all the backward searches below rely on.
    for (int i = 0; i < kTweetCount; ++i) {
        const qint64 id = idAt(i);
        // As 7 leaves 1 when divided by 6, this is i + 3 or i + 4 modulo 6: index 0 gets author 3
        // or 4. The authors rotate, with a small random shift.
        const int authorIndex = (i * 7 + 3 + next(2)) % kAuthorCount;
        const UserSeed& author = kUsers[authorIndex];
        QJsonObject t{{QStringLiteral("id_str"), QString::number(id)},
                      {QStringLiteral("user_id_str"), QLatin1String(author.id)},
                      {QStringLiteral("created_at"), date(i * 17LL)},
                      {QStringLiteral("source"),
                       i % 3 == 0 ? QStringLiteral("<a href=\"https://nuvra.example/\" rel=\"nofollow\">Nuvra</a>")
                                  : QStringLiteral("<a href=\"https://web.example/\" rel=\"nofollow\">Web App 🌐</a>")},
                      {QStringLiteral("lang"), QStringLiteral("en")},
                      {QStringLiteral("favorite_count"), (i * 37) % 50},
                      {QStringLiteral("retweet_count"), 0}};

        // A retweet of an earlier tweet by someone else.
        if (i > 10 && i % 9 == 4) {
            // The first retweet is at i = 13, where i % 7 is 6 and the search starts at j = 6. It
            // walks back past retweets and past the author's own tweets; index 0, where it ends at
            // the latest, is an original.
            int j = i - 1 - (i % 7);
            while (j > 0 && (tweets[j].isRetweet || tweets[j].author == QLatin1String(author.id)))
                --j;
            // A reference into tweets, valid until the append below, which may move the elements.
            const QJsonObject& original = tweets[j].json;
            const QString originalAuthor =
                names.users.value(tweets[j].author).profile.value(QLatin1String("screen_name")).toString();
            const QString prefix = QStringLiteral("RT @") + originalAuthor + QStringLiteral(": ");
            // The original's text is already HTML-escaped, so it is joined as it is; escaping
            // again would turn "&amp;" into "&amp;amp;".
            const QString full = prefix + original.value(QLatin1String("full_text")).toString();
            // The prefix shifts all positions, so the entities are computed anew instead of
            // copied. The addresses behind the short links cannot be read from the text and are
            // collected from the original's entities.
            QHash<QString, QString> expanded;
            for (const QJsonValue& u :
                 original.value(QLatin1String("entities")).toObject().value(QLatin1String("urls")).toArray())
                expanded.insert(u.toObject().value(QLatin1String("url")).toString(),
                                u.toObject().value(QLatin1String("expanded_url")).toString());
            t.insert(QStringLiteral("full_text"), full);
            t.insert(QStringLiteral("display_text_range"),
                     QJsonArray{0, TweetText::codePoints(full, int(full.size()))});
            t.insert(QStringLiteral("entities"), TweetText::entitiesFor(full, expanded, &names));
            t.insert(QStringLiteral("retweeted_status_id_str"), original.value(QLatin1String("id_str")));
            // Replaces the count set above: likes are counted on the original, not on its retweet.
            t.insert(QStringLiteral("favorite_count"), 0);
            retweetsOf[original.value(QLatin1String("id_str")).toString().toLongLong()] += 1;
            tweets.append({t, QLatin1String(author.id), true});
            continue;
        }

        // Modulo 16 after adding a number from 0 to 15 makes each of the sentences possible at any
        // index.
        QString body = QString::fromUtf8(kSentences[(i * 5 + next(16)) % 16]);
        // Brings '&' and '<' into the text, which escaping makes longer, so positions must be
        // measured after it.
        if (i % 10 == 3)
            body += QStringLiteral(" — Tom & Jerry <3");
        // The emoji at the front moves all later positions, so counting UTF-16 units instead of
        // code points gives wrong ranges. The two picks lie three apart in the table and thus
        // differ.
        if (i % 3 == 0)
            body = QString::fromUtf8(kEmoji[(i / 3) % 8]) + QLatin1Char(' ') + body + QLatin1Char(' ') +
                   QString::fromUtf8(kEmoji[(i / 3 + 3) % 8]);
        // The author test keeps the demo account from mentioning itself; in the other branch the
        // next author in the table is a different one by construction.
        if (i % 6 == 5 && authorIndex != 0)
            body += QStringLiteral(" cc @nuvra_demo");
        else if (i % 8 == 2)
            body += QStringLiteral(" with @") + QLatin1String(kUsers[(authorIndex + 1) % kAuthorCount].screenName);
        QHash<QString, QString> expanded;
        if (i % 4 == 0) {
            const QString link = TweetText::shortLink(quint64(id));
            // The long address contains '&' and is kept unescaped in this map, apart from the
            // text, which holds just the short link.
            expanded.insert(link, QStringLiteral("https://example.com/articles/") + QString::number(i) +
                                      QStringLiteral("?ref=nuvra&lang=en"));
            body += QLatin1Char(' ') + link;
        }
        if (i % 2 == 1)
            body += QLatin1Char(' ') + QString::fromUtf8(kHashtags[(i / 2) % 6]);
        // Such an index is odd, so this is a second hashtag, two places further on: i = 7 gets
        // #café and then #opensource.
        if (i % 12 == 7)
            body += QLatin1Char(' ') + QString::fromUtf8(kHashtags[(i / 2 + 2) % 6]);

        // A reply to an earlier, original tweet.
        QString prefix;
        if (i > 5 && i % 5 == 2) {
            // The search starts two tweets back, so i = 7 looks at 5 first, and passes over
            // retweets. The parent may be by the same author, which gives a self-reply.
            int j = i - 2;
            while (j > 0 && tweets[j].isRetweet)
                --j;
            const QString parentAuthor = tweets[j].author;
            const QString parentName =
                names.users.value(parentAuthor).profile.value(QLatin1String("screen_name")).toString();
            t.insert(QStringLiteral("in_reply_to_status_id_str"), tweets[j].json.value(QLatin1String("id_str")));
            t.insert(QStringLiteral("in_reply_to_user_id_str"), parentAuthor);
            t.insert(QStringLiteral("in_reply_to_screen_name"), parentName);
            // A mention is put in front just when someone else is answered, as in the
            // conversation.
            if (parentAuthor != QLatin1String(author.id))
                prefix = QLatin1Char('@') + parentName + QLatin1Char(' ');
        }
        const QString display = TweetText::escapeHtml(prefix + body);
        // The prefix is measured unescaped here, which works because '@', the screen name and the
        // space contain nothing to escape.
        const int displayStart = TweetText::codePoints(display, int(prefix.size()));
        // Taken before the media link is added, so that link lies outside the visible range
        // although it is part of the full text.
        const int displayEnd = TweetText::codePoints(display, int(display.size()));
        QString full = display;

        // Attached media: photos, a few videos and animated GIFs.
        QJsonArray media;
        // None of these five indexes is a retweet, which would have left the loop before this
        // point. Keep that in mind when changing the numbers or the retweet rule.
        const bool video = i == 50 || i == 250 || i == 450;
        const bool gif = i == 120 || i == 320;
        // One to four photos: i = 1 has one, i = 8 two and i = 15 three.
        const int photos = i % 7 == 1 ? 1 + (i / 7) % 4 : 0;
        if (video || gif || photos > 0) {
            // The id is altered so that this link is made from another number than the article
            // link, which the same tweet may also carry.
            const QString link = TweetText::shortLink(quint64(id) ^ 0xabcdefULL);
            full += QLatin1Char(' ') + link;
            // The link is the last part of the text, so its start is the text's length without it,
            // in code points. All the items of a tweet share this one link and range.
            const int start = TweetText::codePoints(full, int(full.size() - link.size()));
            const int end = start + int(link.size());
            // A video or GIF stands alone, even where the photo rule holds too: 50 % 7 is 1, but
            // the tweet at 50 has one video and no photos.
            const int items = video || gif ? 1 : photos;
            for (int k = 0; k < items; ++k) {
                const QString mediaId = QString::number(id + 100 + k);
                // Photos of one tweet take consecutive sizes from the table, so a group mixes
                // wide, tall and square pictures.
                const QSize size = video || gif ? QSize(640, 360) : kPhotoSizes[(i + k) % 4];
                const QString type = video ? QStringLiteral("video")
                                     : gif ? QStringLiteral("animated_gif")
                                           : QStringLiteral("photo");
                // The file name carries type, id and size: the photo at i = 1 ends in
                // photo-1730000000001000103-400x600.jpg. Videos and GIFs use the "thumb-" name for
                // their still picture.
                const QString picture =
                    QStringLiteral("{{base}}/media/") +
                    (type == QLatin1String("photo") ? QStringLiteral("photo-") : QStringLiteral("thumb-")) + mediaId +
                    QStringLiteral("-") + QString::number(size.width()) + QLatin1Char('x') +
                    QString::number(size.height()) + QStringLiteral(".jpg");
                QJsonObject m{
                    {QStringLiteral("id"), mediaId.toLongLong()},
                    {QStringLiteral("id_str"), mediaId},
                    {QStringLiteral("indices"), QJsonArray{start, end}},
                    {QStringLiteral("media_url"), picture},
                    {QStringLiteral("media_url_https"), picture},
                    {QStringLiteral("url"), link},
                    {QStringLiteral("display_url"), QStringLiteral("pic.twitter.com/") + link.mid(13)},
                    {QStringLiteral("expanded_url"),
                     QStringLiteral("https://twitter.com/") + QLatin1String(author.screenName) +
                         QStringLiteral("/status/") + QString::number(id) +
                         (type == QLatin1String("photo") ? QStringLiteral("/photo/") : QStringLiteral("/video/")) +
                         QString::number(k + 1)},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("sizes"), sizesFor(size.width(), size.height())}};
                // The streaming playlist has no bitrate and stands between the two MP4 files, so a
                // reader must choose by content type and bitrate, not by position.
                if (video) {
                    const QString base = QStringLiteral("{{base}}/media/video-") + mediaId;
                    m.insert(
                        QStringLiteral("video_info"),
                        QJsonObject{
                            {QStringLiteral("aspect_ratio"), QJsonArray{16, 9}},
                            {QStringLiteral("duration_millis"), 30033},
                            {QStringLiteral("variants"),
                             QJsonArray{
                                 QJsonObject{{QStringLiteral("bitrate"), 256000},
                                             {QStringLiteral("content_type"), QStringLiteral("video/mp4")},
                                             {QStringLiteral("url"), base + QStringLiteral("-480x270.mp4")}},
                                 QJsonObject{{QStringLiteral("content_type"), QStringLiteral("application/x-mpegURL")},
                                             {QStringLiteral("url"), base + QStringLiteral(".m3u8")}},
                                 QJsonObject{{QStringLiteral("bitrate"), 832000},
                                             {QStringLiteral("content_type"), QStringLiteral("video/mp4")},
                                             {QStringLiteral("url"), base + QStringLiteral("-1280x720.mp4")}}}}});
                } else if (gif) {
                    // A GIF is described as a single MP4 with bitrate 0 and, unlike a video,
                    // without a duration.
                    m.insert(QStringLiteral("video_info"),
                             QJsonObject{{QStringLiteral("aspect_ratio"), QJsonArray{16, 9}},
                                         {QStringLiteral("variants"),
                                          QJsonArray{QJsonObject{
                                              {QStringLiteral("bitrate"), 0},
                                              {QStringLiteral("content_type"), QStringLiteral("video/mp4")},
                                              {QStringLiteral("url"), QStringLiteral("{{base}}/media/gif-") + mediaId +
                                                                          QStringLiteral(".mp4")}}}}});
                }
                media.append(m);
            }
        }
        // Works on the full text, with the media link already added, so the positions match what
        // is stored in full_text.
        QJsonObject entities = TweetText::entitiesFor(full, expanded, &names);
        if (!media.isEmpty()) {
            // entities lists the first item alone; the complete group is in extended_entities.
            entities.insert(QStringLiteral("media"), QJsonArray{media.first()});
            t.insert(QStringLiteral("extended_entities"), QJsonObject{{QStringLiteral("media"), media}});
        }
        t.insert(QStringLiteral("full_text"), full);
        t.insert(QStringLiteral("display_text_range"), QJsonArray{displayStart, displayEnd});
        t.insert(QStringLiteral("entities"), entities);

        // A quote of an earlier tweet; now and then of one the service no longer has.
        if (i > 10 && i % 11 == 6) {
            // The first quote is at i = 17 and starts its search at 14. Unlike a retweet, it may
            // pick a tweet by the same author.
            int j = i - 3;
            while (j > 0 && tweets[j].isRetweet)
                --j;
            // As 55 is a multiple of 11, this is one quote in five, starting with i = 61. The id
            // lies below the first numbered tweet and belongs to no tweet in the data.
            const bool gone = i % 55 == 6;
            const QString quotedId =
                gone ? QString::number(kFirstTweetId - 777) : tweets[j].json.value(QLatin1String("id_str")).toString();
            const QString quotedAuthor =
                gone ? QStringLiteral("someone_gone")
                     : names.users.value(tweets[j].author).profile.value(QLatin1String("screen_name")).toString();
            const QString expandedUrl =
                QStringLiteral("https://twitter.com/") + quotedAuthor + QStringLiteral("/status/") + quotedId;
            t.insert(QStringLiteral("quoted_status_id_str"), quotedId);
            t.insert(QStringLiteral("quoted_status_permalink"),
                     QJsonObject{{QStringLiteral("url"), TweetText::shortLink(quotedId.toULongLong())},
                                 {QStringLiteral("expanded"), expandedUrl},
                                 {QStringLiteral("display"), expandedUrl.mid(8).left(25) + QChar(0x2026)}});
        }
        tweets.append({t, QLatin1String(author.id), false});
    }

    // Put in front because its ids are lower, which keeps the whole array in rising order of id.
    QJsonArray tweetArray = conversation(names);
    for (Built& b : tweets) {
        const qint64 id = b.json.value(QLatin1String("id_str")).toString().toLongLong();
        // A tweet retweeted here gets that number plus 0 to 4, so its total can be higher than the
        // retweets to be found in the data. The others, retweets included, keep 0.
        if (retweetsOf.contains(id))
            b.json.insert(QStringLiteral("retweet_count"), retweetsOf.value(id) + int(id % 5));
        tweetArray.append(b.json);
    }

    // Who follows whom, and what the demo account liked, blocked and muted.
    auto ids = [](std::initializer_list<int> indexes) {
        // Turns positions in kUsers into an array of id strings, the form in which relations are
        // stored.
        QJsonArray a;
        for (int i : indexes)
            a.append(QLatin1String(kUsers[i].id));
        return a;
    };
    // Row i holds the users whom user i follows, so its length must match kUsers. User 5 follows
    // nobody, which gives an empty list to page through.
    const QJsonArray following[kUserCount] = {
        ids({1, 2, 3, 4, 5}), ids({0, 2, 3}), ids({0, 1}), ids({0}), ids({0, 1}), ids({}),
        ids({0, 1}),          ids({0, 1}),    ids({0}),    ids({0})};
    for (int i = 0; i < kUserCount; ++i) {
        // toObject() returns a copy, so the changes take effect when it is stored back at the end
        // of the pass.
        QJsonObject o = users[i].toObject();
        o.insert(QStringLiteral("following"), following[i]);
        // The first three users like originals whose index is a multiple of 13, 14 or 15, newest
        // first. The demo account's list begins with index 494, which is 38 times 13. The
        // favorite_count of the tweets is not adjusted to match.
        QJsonArray favorites;
        if (i < 3)
            for (int k = kTweetCount - 1; k >= 0; --k)
                if (!tweets[k].isRetweet && k % (13 + i) == 0)
                    favorites.append(tweets[k].json.value(QLatin1String("id_str")));
        o.insert(QStringLiteral("favorites"), favorites);
        // The demo account blocks the user at index 8 and mutes the one at 9; the others have
        // empty arrays, so the keys are present for each user.
        o.insert(QStringLiteral("blocked"), i == 0 ? ids({8}) : QJsonArray{});
        o.insert(QStringLiteral("muted"), i == 0 ? ids({9}) : QJsonArray{});
        users[i] = o;
    }

    // owner is an index into kUsers, and age counts thousands of minutes before the start: 30
    // means 30000 minutes, nearly 21 days.
    auto list = [](const char* id, const char* name, const char* slug, const char* description, const char* mode,
                   int owner, QJsonArray members, QJsonArray subscribers, int age) {
        return QJsonObject{{QStringLiteral("id_str"), QLatin1String(id)},
                           {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("slug"), QLatin1String(slug)},
                           {QStringLiteral("description"), QString::fromUtf8(description)},
                           {QStringLiteral("mode"), QLatin1String(mode)},
                           {QStringLiteral("owner_id_str"), QLatin1String(kUsers[owner].id)},
                           {QStringLiteral("created_at"), date(-age * 1000LL)},
                           {QStringLiteral("members"), members},
                           {QStringLiteral("subscribers"), subscribers}};
    };
    // Covers the cases a list view meets from the demo account: its own public and private lists,
    // one with everybody but the owner, and one owned by another user to which it subscribes and
    // belongs.
    const QJsonArray lists{
        list("1600000000000000001", "Qt folks", "qt-folks", "People who write Qt code", "public", 0, ids({1, 2, 4}),
             ids({}), 30),
        list("1600000000000000002", "Private reads", "private-reads", "Quiet reading 🤫", "private", 0, ids({3, 5}),
             ids({}), 20),
        list("1600000000000000003", "Everyone", "everyone", "", "public", 0, ids({1, 2, 3, 4, 5, 6, 7, 8, 9}), ids({}),
             10),
        list("1600000000000000004", "Mathematics", "mathematics", "Numbers & proofs", "public", 1, ids({0, 2}),
             ids({0}), 40),
    };
    // Both belong to the demo account: one searches for a hashtag, the other uses a search
    // operator.
    const QJsonArray savedSearches{
        QJsonObject{{QStringLiteral("id_str"), QStringLiteral("1610000000000000001")},
                    {QStringLiteral("owner_id_str"), QLatin1String(kUsers[0].id)},
                    {QStringLiteral("name"), QStringLiteral("#nuvra")},
                    {QStringLiteral("query"), QStringLiteral("#nuvra")},
                    {QStringLiteral("created_at"), date(-500)}},
        QJsonObject{{QStringLiteral("id_str"), QStringLiteral("1610000000000000002")},
                    {QStringLiteral("owner_id_str"), QLatin1String(kUsers[0].id)},
                    {QStringLiteral("name"), QStringLiteral("from:ada_lovelace")},
                    {QStringLiteral("query"), QStringLiteral("from:ada_lovelace")},
                    {QStringLiteral("created_at"), date(-400)}},
    };
    QJsonArray messages;
    const QDateTime messageStart(QDate(2024, 11, 20), QTime(9, 0), Qt::UTC);
    // Partners repeat every three messages and the direction every two, so each of the three
    // partners gets four messages, two each way. Message 0 goes to user 1, and message 3 comes
    // back from the same user.
    for (int k = 0; k < 12; ++k) {
        const int other = 1 + k % 3;
        const bool fromDemo = k % 2 == 0;
        QJsonObject m{
            {QStringLiteral("id"), QString::number(1620000000000000000LL + k * 1000)},
            {QStringLiteral("created_timestamp"), QString::number(messageStart.addSecs(k * 3600).toMSecsSinceEpoch())},
            {QStringLiteral("sender_id"), QLatin1String(kUsers[fromDemo ? 0 : other].id)},
            {QStringLiteral("recipient_id"), QLatin1String(kUsers[fromDemo ? other : 0].id)},
            {QStringLiteral("text"),
             k == 5 ? QStringLiteral("Look at this 📷") : QStringLiteral("Message %1 — ciao! 👋").arg(k + 1)}};
        // The sixth message goes from user 3 to the demo account and is the one with a picture.
        if (k == 5) {
            // Message ids are multiples of 1000, so an id ending in 9999 cannot match one of them.
            const QString mediaId = QStringLiteral("1620000000000009999");
            m.insert(QStringLiteral("attachment"),
                     QJsonObject{
                         {QStringLiteral("type"), QStringLiteral("media")},
                         {QStringLiteral("media"),
                          QJsonObject{{QStringLiteral("id"), mediaId.toLongLong()},
                                      {QStringLiteral("id_str"), mediaId},
                                      {QStringLiteral("media_url_https"),
                                       QStringLiteral("{{base}}/media/dm-") + mediaId + QStringLiteral("-600x400.jpg")},
                                      {QStringLiteral("url"), TweetText::shortLink(9999)},
                                      {QStringLiteral("display_url"), QStringLiteral("pic.twitter.com/dm")},
                                      {QStringLiteral("expanded_url"),
                                       QStringLiteral("https://twitter.com/messages/media/") + mediaId},
                                      {QStringLiteral("type"), QStringLiteral("photo")},
                                      {QStringLiteral("indices"), QJsonArray{15, 38}},
                                      {QStringLiteral("sizes"), sizesFor(600, 400)}}}});
        }
        messages.append(m);
    }
    // Type is 19 for the whole world, 12 for a country and 7 for a town in the table below. Names
    // and countries are read as UTF-8, the country code as Latin-1.
    auto place = [](int woeid, const char* name, const char* country, const char* code, int type, double lat,
                    double lon, QStringList trends) {
        return QJsonObject{{QStringLiteral("woeid"), woeid},
                           {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("country"), QString::fromUtf8(country)},
                           {QStringLiteral("countryCode"), QLatin1String(code)},
                           {QStringLiteral("placeType"), type},
                           {QStringLiteral("lat"), lat},
                           {QStringLiteral("long"), lon},
                           {QStringLiteral("trends"), QJsonArray::fromStringList(trends)}};
    };
    // Towns belong to a country through the country code, not through their position: London
    // stands before the United Kingdom. Each town's code has a country entry here, which has to
    // stay so when towns are added.
    const QJsonArray places{
        place(1, "Worldwide", "", "", 19, 0, 0,
              {QStringLiteral("#nuvra"), QStringLiteral("#qt6"), QStringLiteral("Café"), QStringLiteral("#emoji")}),
        place(23424977, "United States", "United States", "US", 12, 37.09, -95.71,
              {QStringLiteral("#cpp"), QStringLiteral("Eclipse"), QStringLiteral("#opensource")}),
        place(44418, "London", "United Kingdom", "GB", 7, 51.51, -0.13,
              {QStringLiteral("#math"), QStringLiteral("Ada Lovelace Day"), QStringLiteral("#tea")}),
        place(1118370, "Tokyo", "Japan", "JP", 7, 35.68, 139.69,
              {QStringLiteral("#日本語"), QStringLiteral("東京"), QStringLiteral("#qt")}),
        place(638242, "Berlin", "Germany", "DE", 7, 52.52, 13.40,
              {QStringLiteral("#Grüße"), QStringLiteral("Berlin"), QStringLiteral("#cpp")}),
        // Countries with their towns, for the trends-location picker.
        place(23424975, "United Kingdom", "United Kingdom", "GB", 12, 55.38, -3.44,
              {QStringLiteral("#uk"), QStringLiteral("Premier League")}),
        place(23424856, "Japan", "Japan", "JP", 12, 36.20, 138.25, {QStringLiteral("#japan"), QStringLiteral("桜")}),
        place(23424829, "Germany", "Germany", "DE", 12, 51.17, 10.45,
              {QStringLiteral("#germany"), QStringLiteral("Bundesliga")}),
        place(28218, "Manchester", "United Kingdom", "GB", 7, 53.48, -2.24,
              {QStringLiteral("#mufc"), QStringLiteral("Rain")}),
        place(15015370, "Osaka", "Japan", "JP", 7, 34.69, 135.50,
              {QStringLiteral("#osaka"), QStringLiteral("たこ焼き")}),
        place(656958, "Hamburg", "Germany", "DE", 7, 53.55, 10.00, {QStringLiteral("#hafen"), QStringLiteral("Elbe")}),
        place(2459115, "New York", "United States", "US", 7, 40.71, -74.01,
              {QStringLiteral("#nyc"), QStringLiteral("Subway")}),
        place(2379574, "Chicago", "United States", "US", 7, 41.88, -87.63,
              {QStringLiteral("#chicago"), QStringLiteral("Deep dish")}),
    };

    // The arrays are taken over as they are at this point, so later changes to users or tweetArray
    // would not reach the output.
    const QJsonObject root{
        {QStringLiteral("consumer"), QJsonObject{{QStringLiteral("key"), QLatin1String(kConsumerKey)},
                                                 {QStringLiteral("secret"), QLatin1String(kConsumerSecret)}}},
        {QStringLiteral("users"), users},
        {QStringLiteral("tweets"), tweetArray},
        {QStringLiteral("lists"), lists},
        {QStringLiteral("saved_searches"), savedSearches},
        {QStringLiteral("direct_messages"), messages},
        {QStringLiteral("trend_places"), places}};
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not show in the
    // text.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace SampleGenerator

} // namespace nuvra::service

// namespace SampleGenerator
