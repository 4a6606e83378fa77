#include "Routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace nuvra::service {

// Tweet and people search, and trends.
namespace {

QString unescape(QString text) {
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// A query is a list of terms that must all hold: words and "quoted phrases" (in the text),
// from:NAME, to:NAME, -word (must not occur) and filter:/-filter: retweets, replies, media, links.
// "AND" joins terms, as every term must hold anyway.
struct Query {
    QStringList include;
    QStringList exclude;
    QString from;
    QString to;
    QStringList filters;
    QStringList notFilters;
};

Query parseQuery(const QString& q) {
    Query query;
    static const QRegularExpression kTerm(QStringLiteral("(-?)\"([^\"]*)\"|(\\S+)"));
    for (auto it = kTerm.globalMatch(q); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart(2) >= 0) {
            (m.captured(1).isEmpty() ? query.include : query.exclude).append(m.captured(2));
            continue;
        }
        const QString word = m.captured(3);
        if (word.startsWith(QLatin1String("from:")))
            query.from = word.mid(5);
        else if (word.startsWith(QLatin1String("to:")))
            query.to = word.mid(3);
        else if (word.startsWith(QLatin1String("filter:")))
            query.filters.append(word.mid(7));
        else if (word.startsWith(QLatin1String("-filter:")))
            query.notFilters.append(word.mid(8));
        else if (word.startsWith(QLatin1Char('-')) && word.size() > 1)
            query.exclude.append(word.mid(1));
        else if (word != QLatin1String("OR") && word != QLatin1String("AND"))
            query.include.append(word);
    }
    return query;
}

bool hasFilter(const ServiceTweet& t, const QString& filter) {
    if (filter == QLatin1String("retweets"))
        return t.retweetOf != 0;
    if (filter == QLatin1String("replies"))
        return t.core.value(QLatin1String("in_reply_to_status_id_str")).isString();
    if (filter == QLatin1String("media"))
        return t.core.contains(QLatin1String("extended_entities"));
    if (filter == QLatin1String("links"))
        return !t.core.value(QLatin1String("entities")).toObject().value(QLatin1String("urls")).toArray().isEmpty();
    return false;
}

bool matches(const ServiceState& state, const ServiceTweet& t, const Query& q) {
    const QString text = unescape(t.core.value(QLatin1String("full_text")).toString());
    const QString author = state.users.value(t.userId).profile.value(QLatin1String("screen_name")).toString();
    if (!q.from.isEmpty() && author.compare(q.from, Qt::CaseInsensitive) != 0)
        return false;
    if (!q.to.isEmpty() &&
        t.core.value(QLatin1String("in_reply_to_screen_name")).toString().compare(q.to, Qt::CaseInsensitive) != 0)
        return false;
    for (const QString& word : q.include)
        if (!text.contains(word, Qt::CaseInsensitive))
            return false;
    for (const QString& word : q.exclude)
        if (text.contains(word, Qt::CaseInsensitive))
            return false;
    for (const QString& f : q.filters)
        if (!hasFilter(t, f))
            return false;
    for (const QString& f : q.notFilters)
        if (hasFilter(t, f))
            return false;
    return true;
}

QString encodeQuery(const QList<QPair<QString, QString>>& pairs) {
    QStringList out;
    for (const auto& p : pairs)
        out.append(QString::fromLatin1(FormCodec::percentEncode(p.first) + '=' + FormCodec::percentEncode(p.second)));
    return QLatin1Char('?') + out.join(QLatin1Char('&'));
}

HttpResponse searchTweets(RouteContext& c) {
    const QString q = c.param("q");
    if (q.trimmed().isEmpty())
        return Reply::error(400, 25, QStringLiteral("Query parameters are missing."));
    if (q.size() > 500)
        return Reply::error(403, 195, QStringLiteral("Missing or invalid url parameter."));
    const QString resultType = c.has("result_type") ? c.param("result_type") : QStringLiteral("mixed");
    const int count = c.count(15, 100);
    const qint64 sinceId = c.param("since_id").toLongLong();
    const qint64 maxId = c.has("max_id") ? c.param("max_id").toLongLong() : 0;
    const Query query = parseQuery(q);
    const ServiceUser& viewer = c.viewer();

    QJsonArray statuses;
    qint64 lastId = 0;
    bool more = false;
    for (auto it = c.state.tweets.rbegin(); it != c.state.tweets.rend(); ++it) {
        const ServiceTweet& t = it->second;
        if (t.id <= sinceId)
            break;
        if ((maxId > 0 && t.id > maxId) || viewer.blocked.contains(t.userId) || viewer.muted.contains(t.userId))
            continue;
        if (resultType == QLatin1String("popular") && t.favoriteCount < 25)
            continue;
        if (!matches(c.state, t, query))
            continue;
        if (statuses.size() == count) {
            more = true;
            break;
        }
        QJsonObject status = c.state.renderTweet(t.id, c.viewerId, c.extended());
        status.insert(QStringLiteral("metadata"),
                      QJsonObject{{QStringLiteral("iso_language_code"), QStringLiteral("en")},
                                  {QStringLiteral("result_type"),
                                   resultType == QLatin1String("popular") ? resultType : QStringLiteral("recent")}});
        statuses.append(status);
        lastId = t.id;
    }
    const qint64 newestId = statuses.isEmpty() ? 0 : statuses.first().toObject().value(QLatin1String("id")).toInteger();
    QJsonObject metadata{
        {QStringLiteral("completed_in"), 0.012},
        {QStringLiteral("max_id"), newestId},
        {QStringLiteral("max_id_str"), QString::number(newestId)},
        {QStringLiteral("query"), QString::fromLatin1(FormCodec::percentEncode(q))},
        {QStringLiteral("refresh_url"), encodeQuery({{QStringLiteral("since_id"), QString::number(newestId)},
                                                     {QStringLiteral("q"), q},
                                                     {QStringLiteral("result_type"), resultType},
                                                     {QStringLiteral("include_entities"), QStringLiteral("1")}})},
        {QStringLiteral("count"), count},
        {QStringLiteral("since_id"), sinceId},
        {QStringLiteral("since_id_str"), QString::number(sinceId)}};
    if (more)
        metadata.insert(QStringLiteral("next_results"),
                        encodeQuery({{QStringLiteral("max_id"), QString::number(lastId - 1)},
                                     {QStringLiteral("q"), q},
                                     {QStringLiteral("count"), QString::number(count)},
                                     {QStringLiteral("include_entities"), QStringLiteral("1")},
                                     {QStringLiteral("result_type"), resultType}}));
    return Reply::json(
        QJsonObject{{QStringLiteral("statuses"), statuses}, {QStringLiteral("search_metadata"), metadata}});
}

HttpResponse searchUsers(RouteContext& c) {
    const QString q = c.param("q").trimmed();
    if (q.isEmpty())
        return Reply::error(400, 25, QStringLiteral("Query parameters are missing."));
    const int count = c.count(20, 20);
    const int page = std::max(1, c.param("page").toInt());
    QStringList found;
    for (const QString& id : c.state.userOrder) {
        const QJsonObject& p = c.state.users.value(id).profile;
        if (p.value(QLatin1String("screen_name")).toString().contains(q, Qt::CaseInsensitive) ||
            p.value(QLatin1String("name")).toString().contains(q, Qt::CaseInsensitive) ||
            p.value(QLatin1String("description")).toString().contains(q, Qt::CaseInsensitive))
            found.append(id);
    }
    QJsonArray out;
    for (const QString& id : found.mid((page - 1) * count, count))
        out.append(c.state.renderUser(id, c.viewerId, true));
    return Reply::json(out);
}

// A town's parent is the country of its country code among the places, else the world's list.
int parentOf(const TrendPlace& p, const QList<TrendPlace>& places) {
    if (p.placeType == 19)
        return 0;
    if (p.placeType == 12)
        return 1;
    for (const TrendPlace& country : places)
        if (country.placeType == 12 && country.countryCode == p.countryCode)
            return country.woeid;
    return 1;
}

QJsonObject placeObject(const TrendPlace& p, const QList<TrendPlace>& places) {
    static const QHash<int, QString> kTypeNames{
        {7, QStringLiteral("Town")}, {12, QStringLiteral("Country")}, {19, QStringLiteral("Supername")}};
    return QJsonObject{
        {QStringLiteral("name"), p.name},
        {QStringLiteral("woeid"), p.woeid},
        {QStringLiteral("country"), p.country},
        {QStringLiteral("countryCode"), p.countryCode.isEmpty() ? QJsonValue() : QJsonValue(p.countryCode)},
        {QStringLiteral("url"), QStringLiteral("http://where.yahooapis.com/v1/place/") + QString::number(p.woeid)},
        {QStringLiteral("parentid"), parentOf(p, places)},
        {QStringLiteral("placeType"),
         QJsonObject{{QStringLiteral("code"), p.placeType}, {QStringLiteral("name"), kTypeNames.value(p.placeType)}}}};
}

HttpResponse trendsAvailable(RouteContext& c) {
    QJsonArray out;
    for (const TrendPlace& p : c.state.places)
        out.append(placeObject(p, c.state.places));
    return Reply::json(out);
}

HttpResponse trendsPlace(RouteContext& c) {
    bool ok = false;
    const int woeid = c.param("id").toInt(&ok);
    for (const TrendPlace& p : c.state.places) {
        if (!ok || p.woeid != woeid)
            continue;
        const bool noHashtags = c.param("exclude") == QLatin1String("hashtags");
        QJsonArray trends;
        int volume = 120000;
        for (const QString& name : p.trends) {
            if (noHashtags && name.startsWith(QLatin1Char('#')))
                continue;
            const QString encoded = QString::fromLatin1(FormCodec::percentEncode(name));
            trends.append(QJsonObject{{QStringLiteral("name"), name},
                                      {QStringLiteral("url"), QStringLiteral("http://twitter.com/search?q=") + encoded},
                                      {QStringLiteral("promoted_content"), QJsonValue::Null},
                                      {QStringLiteral("query"), encoded},
                                      {QStringLiteral("tweet_volume"), volume}});
            volume /= 2;
        }
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        return Reply::json(QJsonArray{QJsonObject{
            {QStringLiteral("trends"), trends},
            {QStringLiteral("as_of"), now},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("locations"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("woeid"), p.woeid}}}}}});
    }
    return Reply::notFound();
}

HttpResponse trendsClosest(RouteContext& c) {
    bool latOk = false, longOk = false;
    const double lat = c.param("lat").toDouble(&latOk);
    const double lon = c.param("long").toDouble(&longOk);
    if (!latOk || !longOk || std::abs(lat) > 90 || std::abs(lon) > 180)
        return Reply::error(400, 3, QStringLiteral("Invalid coordinates."));
    const TrendPlace* best = nullptr;
    double bestDistance = 0;
    // The nearest town, as the service answers.
    for (const TrendPlace& p : c.state.places) {
        if (p.placeType != 7)
            continue;
        const double d = (p.lat - lat) * (p.lat - lat) + (p.lon - lon) * (p.lon - lon);
        if (!best || d < bestDistance) {
            best = &p;
            bestDistance = d;
        }
    }
    return Reply::json(best ? QJsonArray{placeObject(*best, c.state.places)} : QJsonArray{});
}

} // namespace

void addSearchRoutes(QList<Route>& routes) {
    routes.append({"GET", QStringLiteral("search/tweets.json"), searchTweets});
    routes.append({"GET", QStringLiteral("users/search.json"), searchUsers});
    routes.append({"GET", QStringLiteral("trends/available.json"), trendsAvailable});
    routes.append({"GET", QStringLiteral("trends/place.json"), trendsPlace});
    routes.append({"GET", QStringLiteral("trends/closest.json"), trendsClosest});
}

} // namespace nuvra::service
