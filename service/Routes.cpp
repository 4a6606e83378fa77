/*
 * Holds the shared helpers of the route handlers: reading typed parameters, building JSON replies
 * and errors, and cutting a list of ids into pages with cursors.
 */
#include "Routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace nuvra::service {

bool RouteContext::flag(const char* name, bool fallback) const {
    // Both a missing parameter and an unknown word give the fallback; case does not matter.
    if (!has(name))
        return fallback;
    const QString v = param(name).toLower();
    if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("t"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("f"))
        return false;
    return fallback;
}

int RouteContext::count(int fallback, int maximum) const {
    bool ok = false;
    const int value = param("count").toInt(&ok);
    // With a maximum of 200, "500" gives 200 and "0" gives 1. The fallback is returned unclamped,
    // and maximum must be at least 1 for std::clamp.
    return ok ? std::clamp(value, 1, maximum) : fallback;
}

namespace Reply {

// A value that is neither an object nor an array is sent as an empty object.
HttpResponse json(const QJsonValue& value, int status) {
    HttpResponse r;
    r.status = status;
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        r.body = "{}";
    r.setHeader("content-type", "application/json; charset=utf-8");
    return r;
}

HttpResponse error(int status, int code, const QString& message) {
    const QJsonObject entry{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    return json(QJsonObject{{QStringLiteral("errors"), QJsonArray{entry}}}, status);
}

HttpResponse notFound() {
    return error(404, 34, QStringLiteral("Sorry, that page does not exist."));
}

HttpResponse empty(int status) {
    HttpResponse r;
    r.status = status;
    return r;
}

} // namespace Reply

// A cursor is an offset into the list written as text. With 45 ids and a count of 20, "-1" gives
// ids 0 to 19 and next "20"; "20" gives next "40" and previous "-1"; "40" gives the last five,
// next "0" and previous "20".
CursorPage cursorPage(const QStringList& all, const QString& cursor, int count) {
    bool ok = false;
    qint64 offset = cursor.toLongLong(&ok);
    if (!ok || offset < 0)
        offset = 0;
    // An offset past the end gives an empty page whose next cursor is "0".
    offset = std::min<qint64>(offset, all.size());
    CursorPage page;
    page.ids = all.mid(offset, count);
    const qint64 nextOffset = offset + page.ids.size();
    page.next = nextOffset < all.size() ? QString::number(nextOffset) : QStringLiteral("0");
    if (offset == 0)
        page.previous = QStringLiteral("0");
    else
        page.previous = offset - count <= 0 ? QStringLiteral("-1") : QString::number(offset - count);
    return page;
}

// Each cursor is sent as a number and as a string, both taken from the same text.
QJsonObject cursorReply(const char* itemsKey, const QJsonArray& items, const CursorPage& page) {
    return QJsonObject{{QLatin1String(itemsKey), items},
                       {QStringLiteral("next_cursor"), page.next.toLongLong()},
                       {QStringLiteral("next_cursor_str"), page.next},
                       {QStringLiteral("previous_cursor"), page.previous.toLongLong()},
                       {QStringLiteral("previous_cursor_str"), page.previous},
                       {QStringLiteral("total_count"), QJsonValue::Null}};
}

} // namespace nuvra::service
