#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <map>
#include <optional>

namespace nuvra::service {

// The in-memory state of the stand-in service, seeded from a sample file.
// Media addresses are stored as "{{base}}/media/..." and completed per reply.

struct ServiceUser {
    QString id;
    QJsonObject profile; // the user object's static fields (no counts, no viewer flags)
    QString token;
    QString tokenSecret;
    QStringList following; // ordered, newest first
    QSet<QString> blocked;
    QSet<QString> muted;
    QSet<QString> noRetweets;
    QList<qint64> favorites; // newest first
};

struct ServiceTweet {
    qint64 id = 0;
    QString userId;
    QJsonObject core; // the stored tweet fields (text, entities, reply fields, ...)
    qint64 retweetOf = 0;
    qint64 quoteOf = 0;
    int favoriteCount = 0;
    int retweetCount = 0;
};

struct ServiceList {
    QString id;
    QString name;
    QString slug;
    QString description;
    QString mode = QStringLiteral("public");
    QString ownerId;
    QString createdAt;
    QStringList members;
    QSet<QString> subscribers;
};

struct ServiceSavedSearch {
    QString id;
    QString ownerId;
    QString name;
    QString query;
    QString createdAt;
};

struct ServiceMessage {
    QString id;
    qint64 createdMs = 0;
    QString senderId;
    QString recipientId;
    QString text;
    QJsonObject attachment; // empty when none
};

struct ServiceUpload {
    QString id;
    qint64 totalBytes = 0;
    QString mediaType;
    QString category;
    QMap<int, QByteArray> segments;
    bool finalized = false;
    int statusPolls = 0;
    QString processing; // empty when the media needs no processing, else the processing state
    QString fileName;   // under /media/ once finalized
    int width = 0;
    int height = 0;
};

struct ServiceMedia {
    QByteArray contentType;
    QByteArray data;
};

struct TrendPlace {
    int woeid = 0;
    QString name;
    QString country;
    QString countryCode;
    int placeType = 12;
    double lat = 0;
    double lon = 0;
    QStringList trends;
};

class ServiceState {
public:
    bool load(const QByteArray& json, QString* error);

    QString consumerKey;
    QString consumerSecret;
    QList<QString> userOrder;
    QHash<QString, ServiceUser> users;
    std::map<qint64, ServiceTweet> tweets; // ascending by id
    QList<ServiceList> lists;
    QList<ServiceSavedSearch> savedSearches;
    QList<ServiceMessage> messages; // newest first
    QList<TrendPlace> places;
    QHash<QString, ServiceUpload> uploads;
    QHash<QString, ServiceMedia> media; // uploaded files by file name under /media/
    qint64 nextId = 0;
    // Where the last id handed out is kept (empty: nowhere), so a service started again on it
    // numbers above every id it handed out before.
    QString idsFile;

    // Look-ups.
    ServiceUser* user(const QString& id);
    ServiceUser* userByScreenName(const QString& screenName);
    ServiceUser* userByToken(const QString& token);
    ServiceTweet* tweet(qint64 id);
    ServiceList* list(const QString& id);
    QString newId(); // a fresh id above every id handed out so far
    // Reads the last id the file keeps, numbers above it from now on and keeps every new id there.
    void keepIdsIn(const QString& file);

    // Rendering, as the viewer sees it.
    QJsonObject renderUser(const QString& id, const QString& viewerId, bool withStatus = false) const;
    QJsonObject renderTweet(qint64 id, const QString& viewerId, bool extended, int depth = 0) const;
    QJsonObject renderList(const ServiceList& list, const QString& viewerId) const;
    QJsonObject renderMessage(const ServiceMessage& message) const;

    // Building new tweets.
    qint64 addTweet(const QString& userId, const QString& text, const QJsonObject& extras);
    bool isFollowing(const QString& viewerId, const QString& userId) const;
    int statusesCount(const QString& userId) const;

    static QString twitterDate(const QDateTime& time);
    static QDateTime parseTwitterDate(const QString& text);
    void moveDatesNear(const QDateTime& now);
    static QDateTime dateForId(qint64 id);
};

// Text helpers shared by the generator and the request handlers.
namespace TweetText {
QString escapeHtml(const QString& text);
// Number of Unicode code points in text[0, utf16Pos).
int codePoints(const QString& text, int utf16Pos);
// Builds the entities object (hashtags, user_mentions, urls, symbols) for an already escaped text;
// indices count code points. Links are expected to be t.co links already; `expanded` maps them.
QJsonObject entitiesFor(const QString& escapedText, const QHash<QString, QString>& expanded, const ServiceState* state);
QString shortLink(quint64 seed);
} // namespace TweetText

} // namespace nuvra::service

// namespace TweetText
