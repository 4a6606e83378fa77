#pragma once

#include "FormCodec.h"
#include "HttpTypes.h"
#include "ServiceState.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <functional>

namespace nuvra::service {

struct ServiceConfig {
    double checkAfterSecs = 1.0; // processing_info.check_after_secs of video uploads
    int processingPolls = 2;     // STATUS replies before "succeeded"
    bool failProcessing = false; // end processing with "failed"
    // A picture's FINALIZE is answered after max(0, this - 2 x its width) ms: wider pictures
    // finish first (tests of upload order).
    int imageFinalizeDelayMs = 0;
    // When set, every page of users answers this next cursor, whatever it was asked for (a
    // service that repeats a cursor); empty: the real next page.
    QString repeatedCursor;
};

// What a handler of the REST API sees of one verified request.
struct RouteContext {
    const HttpRequest& request;
    ServiceState& state;
    ServiceConfig& config;
    QString viewerId;
    ParamList params;           // query, form fields and multipart text fields
    QList<MultipartPart> files; // multipart file parts
    QJsonDocument json;         // a JSON body, when one was sent
    QString id;                 // the id captured from the path, if the route has one

    QString param(const char* name) const { return FormCodec::value(params, QLatin1String(name)); }
    bool has(const char* name) const { return FormCodec::has(params, QLatin1String(name)); }
    bool flag(const char* name, bool fallback) const;
    int count(int fallback, int maximum) const;
    bool extended() const { return param("tweet_mode") == QLatin1String("extended"); }
    ServiceUser& viewer() const { return *state.user(viewerId); }
};

using RouteHandler = std::function<HttpResponse(RouteContext&)>;

struct Route {
    QByteArray method;
    QString pattern; // path after the API prefix; "{id}" captures decimal digits
    RouteHandler handler;
};

namespace Reply {
HttpResponse json(const QJsonValue& value, int status = 200);
HttpResponse error(int status, int code, const QString& message);
HttpResponse notFound(); // the service's 404 body, code 34
HttpResponse empty(int status = 204);
} // namespace Reply

// Each file registers its routes into the shared table.
void addTimelineRoutes(QList<Route>& routes);
void addStatusRoutes(QList<Route>& routes);
void addAccountRoutes(QList<Route>& routes);
void addMediaUploadRoutes(QList<Route>& routes);
void addUserRoutes(QList<Route>& routes);
void addListRoutes(QList<Route>& routes);
void addSearchRoutes(QList<Route>& routes);
void addMessageRoutes(QList<Route>& routes);

// Cursor paging over a list of ids: "-1" or absent starts, "0" ends.
struct CursorPage {
    QStringList ids;
    QString next;
    QString previous;
};
CursorPage cursorPage(const QStringList& all, const QString& cursor, int count);
QJsonObject cursorReply(const char* itemsKey, const QJsonArray& items, const CursorPage& page);

} // namespace nuvra::service
