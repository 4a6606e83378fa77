/*
 * Answers HTTP requests as a scriptable imitation of a web API for statuses, messages and media.
 * handle() wraps dispatch(), which picks the control endpoints, a file, a web page, a queued fault
 * or an OAuth-checked route, and fills the log entry that handle() stores. POSTs under /__control/
 * queue faults, change the config and add content, and so shape later answers. Sign-in runs
 * through requestTokens_: request_token adds an entry, handleAuthorize() gives it a verifier and a
 * user, access_token uses it up. init() has to succeed first, since it loads the users and gives
 * the verifier its consumer key.
 */
#include "ServiceApp.h"

#include "MediaFiles.h"
#include "WebPages.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include "GifSearchRoutes.h"
#include <QUrl>

namespace nuvra::service {

namespace {

// Applies to the request log and the media log separately; a full log drops its oldest entry
// before taking a new one.
constexpr int kMaxLoggedRequests = 2000;
constexpr qsizetype kMaxLoggedValueChars = 512;
// Going over this empties the whole table of pending sign-ins, not just its oldest entry; see
// handleOAuthStep().
constexpr qsizetype kMaxPendingRequestTokens = 1000;

// bounded() leaves out its upper bound and sizeof counts the terminating zero, so the index runs
// from 0 to 61 and the zero is not picked. The result is letters and digits only, which need no
// percent-encoding in a URL.
QString randomToken(int length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))]);
    return out;
}

// For the log only: a JSON object holds one value per name, so a repeated parameter keeps its last
// value (a=1&a=2 is logged as a: "2"), and long values are cut to 512 characters. Handlers get the
// full ParamList instead.
QJsonObject paramsObject(const ParamList& params) {
    QJsonObject o;
    for (const auto& p : params)
        o.insert(p.first, p.second.size() > kMaxLoggedValueChars ? p.second.left(kMaxLoggedValueChars) : p.second);
    return o;
}

// The reset time is in seconds since the epoch. Zero or less means the caller gave none, and the
// window then ends 900 seconds from now.
void addRateLimitHeaders(HttpResponse& response, int limit, int remaining, qint64 reset = 0) {
    if (reset <= 0)
        reset = QDateTime::currentSecsSinceEpoch() + 900;
    response.setHeader("x-rate-limit-limit", QByteArray::number(limit));
    response.setHeader("x-rate-limit-remaining", QByteArray::number(remaining));
    response.setHeader("x-rate-limit-reset", QByteArray::number(reset));
}

HttpResponse textReply(int status, const QByteArray& body, const QByteArray& type = "text/plain; charset=utf-8") {
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("content-type", type);
    return r;
}

// A JSON array of one long text, `bytes` long in all (at least the brackets and quotes).
QByteArray hugeBody(qint64 bytes) {
    QByteArray body;
    body.reserve(bytes);
    body.append("[\"");
    // The brackets and quotes take 4 bytes: for 10 bytes the text is 6 long. Sizes under 4 give an
    // empty text, so the shortest body is the 4 bytes of [""].
    body.append(QByteArray(std::max<qint64>(0, bytes - 4), 'x'));
    body.append("\"]");
    return body;
}

// Handles at most one "{id}" in a pattern; without one the path has to be equal. For
// "statuses/show/{id}.json" and "statuses/show/42.json" the hole is at 14, the suffix is ".json"
// and the id is "42". *id is written only on a match with a hole, and may hold any characters, so
// runRoute() checks the digits.
bool matchPattern(const QString& pattern, const QString& path, QString* id) {
    const qsizetype hole = pattern.indexOf(QLatin1String("{id}"));
    if (hole < 0)
        return pattern == path;
    const QString prefix = pattern.left(hole);
    const QString suffix = pattern.mid(hole + 4);
    // The length test asks for at least one character in the hole. It also stops prefix and suffix
    // from claiming the same characters, which would make the length passed to mid() below
    // negative.
    if (!path.startsWith(prefix) || !path.endsWith(suffix) || path.size() <= prefix.size() + suffix.size())
        return false;
    *id = path.mid(prefix.size(), path.size() - prefix.size() - suffix.size());
    return true;
}

// A page that repeats itself: the real answer's array three times over, in one array.
QByteArray repeatedArray(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // An object, such as an error answer, or a text that does not parse goes back byte for byte.
    if (!document.isArray())
        return body;
    QJsonArray repeated;
    for (int round = 0; round < 3; ++round)
        for (const QJsonValue& item : document.array())
            repeated.append(item);
    return QJsonDocument(repeated).toJson(QJsonDocument::Compact);
}

} // namespace

// The order of these calls is the order in which runRoute() tries the routes, and the first match
// wins. The sample JSON is kept because resetState() loads it again.
ServiceApp::ServiceApp(QByteArray sampleJson) : sample_(std::move(sampleJson)) {
    addTimelineRoutes(routes_);
    addStatusRoutes(routes_);
    addAccountRoutes(routes_);
    addMediaUploadRoutes(routes_);
    addUserRoutes(routes_);
    addListRoutes(routes_);
    addSearchRoutes(routes_);
    addMessageRoutes(routes_);
    // Finds the secret for a signature check, first among the users' access tokens, then among the
    // pending request tokens, which sign the access_token step. A pending token therefore passes
    // the signature check too, so callers have to ask userByToken() before they treat a request as
    // a user's. The lambda captures this, so the object has to stay at one address while verifier_
    // is in use.
    verifier_.setTokenLookup([this](const QString& token) -> std::optional<QString> {
        if (const ServiceUser* u = state_.userByToken(token))
            return u->tokenSecret;
        if (const auto it = requestTokens_.constFind(token); it != requestTokens_.constEnd())
            return it->secret;
        return std::nullopt;
    });
}

bool ServiceApp::init(QString* error, const QString& idsFile) {
    // A failed load stops here, with the ids file, consumer key and authorizing user still unset.
    if (!state_.load(sample_, error))
        return false;
    state_.keepIdsIn(idsFile);
    verifier_.setConsumer(state_.consumerKey, state_.consumerSecret);
    // The first user approves sign-ins until /__control/authorize names another; value(0) gives an
    // empty id when there are no users.
    authorizingUserId_ = state_.userOrder.value(0);
    return true;
}

// Puts back all that control calls and requests change: content, config, queued faults, both logs,
// pending sign-ins and the choice made for the authorize page. The routes stay registered, as they
// are set up once in the constructor.
void ServiceApp::resetState() {
    QString error;
    // The numbering starts again too, as a test's start state wants it; the ids file follows it.
    const QString idsFile = state_.idsFile;
    state_.load(sample_, &error);
    state_.idsFile = idsFile;
    config_ = ServiceConfig{};
    faults_.clear();
    requests_ = QJsonArray{};
    mediaRequests_ = QJsonArray{};
    requestTokens_.clear();
    verifier_.reset();
    authorizingUserId_ = state_.userOrder.value(0);
    denyAuthorization_ = false;
}

HttpResponse ServiceApp::handle(const HttpRequest& request) {
    QJsonObject logEntry;
    HttpResponse response = dispatch(request, logEntry);
    // dispatch() leaves the entry empty for control calls and for plain /media/ files, which keeps
    // them out of this log. The status is added here because it is known only after the handler
    // has run.
    if (!logEntry.isEmpty()) {
        logEntry.insert(QStringLiteral("status"), response.status);
        if (requests_.size() >= kMaxLoggedRequests)
            requests_.removeFirst();
        requests_.append(logEntry);
    }
    // Stored links carry {{base}} in place of scheme and host, so the same content works under
    // whatever host and port the client used. The replacement covers bodies and header values, the
    // redirect location included. It can change the length of the body, so a length may be taken
    // only after this point.
    const QByteArray base = "http://" + request.header("host");
    response.body.replace("{{base}}", base);
    for (auto& h : response.headers)
        h.second.replace("{{base}}", base);
    return response;
}

// The order of the tests matters: control calls, /media/ files and /p/ pages return before faults
// are looked at, so a fault on "*" cannot lock out the control endpoints. logEntry is filled step
// by step, so an early return still leaves what was known so far.
HttpResponse ServiceApp::dispatch(const HttpRequest& request, QJsonObject& logEntry) {
    const QByteArray path = request.path;
    if (path.startsWith("/__control/"))
        return handleControl(request);
    const bool fetch = request.method == "GET" || request.method == "HEAD";
    // Only a note in the media log. A /gifs/media/ request goes on through the normal path and so
    // appears in the request log as well, while a /media/ request is answered just below.
    if (fetch && (path.startsWith("/media/") || path.startsWith("/gifs/media/"))) {
        if (mediaRequests_.size() >= kMaxLoggedRequests)
            mediaRequests_.removeFirst();
        mediaRequests_.append(QJsonObject{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                                          {QStringLiteral("path"), FormCodec::percentDecode(path, false)},
                                          {QStringLiteral("query"), QString::fromLatin1(request.rawQuery)}});
    }
    if (fetch && path.startsWith("/media/"))
        return handleMediaFile(request);
    // Leaves before the fault check here, as handleMessageMedia() does its own after checking the
    // signature.
    if (path.startsWith("/dm_media/") && (request.method == "GET" || request.method == "HEAD"))
        return handleMessageMedia(request, logEntry);

    logEntry.insert(QStringLiteral("method"), QString::fromLatin1(request.method));
    logEntry.insert(QStringLiteral("path"), FormCodec::percentDecode(path, false));
    const ParamList query = FormCodec::parseForm(request.rawQuery);
    logEntry.insert(QStringLiteral("query"), paramsObject(query));
    // The outside photo service's post pages.
    if (path.startsWith("/p/") && request.method == "GET") {
        // Takes the first segment after "/p/", so "/p/abc/" and "/p/abc" both look up "abc".
        const auto post =
            MediaFiles::photoServicePost(QString::fromLatin1(path.mid(3)).section(QLatin1Char('/'), 0, 0));
        return post ? textReply(200, post->data, post->contentType) : textReply(404, "not found");
    }

    FaultTransport transport;
    // The result and transport are separate answers: a fault that only slows the sending returns
    // nothing but still fills transport, which is applied at the end to whichever response was
    // made.
    const std::optional<HttpResponse> fault = applyFault(request, &transport);
    const bool truncate = transport.truncate;
    const bool repeat = transport.repeat;
    HttpResponse response;
    // Truncating and repeating need a real answer to distort, so for these two the handler runs as
    // usual, with its effects on the state. Any other fault skips it.
    if (fault && !truncate && !repeat) {
        // The fault answers in place of the handler; the log still shows what was sent.
        response = *fault;
        logEntry.insert(QStringLiteral("fault"), true);
        // handleSignedRequest() normally logs the form, and it does not run here. Bodies of other
        // types are not logged in this case.
        if (request.header("content-type").toLower().startsWith("application/x-www-form-urlencoded"))
            logEntry.insert(QStringLiteral("form"), paramsObject(FormCodec::parseForm(request.body)));
    } else {
        if (isGifSearchPath(path))
            response = handleGifSearch(request);
        else if (path == "/oauth/authorize" && (request.method == "GET" || request.method == "HEAD"))
            response = handleAuthorize(request);
        else if (const std::optional<HttpResponse> page = webPage(path))
            response = *page;
        else
            response = handleSignedRequest(request, logEntry);
        if (fault && truncate) {
            // A fault without a status leaves the handler's status in place and cuts only the
            // body.
            if (fault->status)
                response.status = fault->status;
            response.truncateBody = true;
            logEntry.insert(QStringLiteral("fault"), true);
        }
        // Only the body changes; a status given with a "repeated" fault is not used.
        if (fault && repeat) {
            response.body = repeatedArray(response.body);
            logEntry.insert(QStringLiteral("fault"), true);
        }
    }
    // The longer delay wins, so a fault cannot shorten one that the handler asked for. The pace
    // and the announced length are taken from transport alone.
    response.delayMs = std::max(response.delayMs, transport.delayMs);
    response.truncateBody = response.truncateBody || truncate;
    response.dripBytesPerSecond = transport.dripBytesPerSecond;
    response.announceLength = transport.announceLength;
    return response;
}

// Uses the first queued fault that fits the request, so a general one queued earlier hides a
// specific one queued later. Returns a response for faults that change the answer, and nothing
// when none fits or only the way of sending changes; in that second case transport is filled all
// the same.
std::optional<HttpResponse> ServiceApp::applyFault(const HttpRequest& request, FaultTransport* transport) {
    const QString path = FormCodec::percentDecode(request.path, false);
    for (int i = 0; i < faults_.size(); ++i) {
        Fault& f = faults_[i];
        const bool routeMatches = f.route == QLatin1String("*") || f.route == path ||
                                  (f.route.endsWith(QLatin1Char('*')) && path.startsWith(f.route.chopped(1)));
        if (!routeMatches || (!f.method.isEmpty() && f.method != request.method))
            continue;
        // Searches the raw bytes, as nothing is parsed yet: the query, a form body, then a
        // multipart field, whose value follows its header and a blank line. It is a plain text
        // search, so "FIN" also fits "command=FINALIZE".
        if (!f.command.isEmpty() && !request.rawQuery.contains("command=" + f.command) &&
            !request.body.contains("command=" + f.command) &&
            !request.body.contains("name=\"command\"\r\n\r\n" + f.command))
            continue;
        // A copy, because removeAt() below ends the life of what f refers to.
        const Fault applied = f;
        // A negative count has no end. With a count of 2 the first hit leaves 1, the second brings
        // it to 0 and removes the fault.
        if (f.remaining > 0 && --f.remaining == 0)
            faults_.removeAt(i);
        // Set before the early return, so that a delay or slow sending also reaches the real
        // handler's answer.
        transport->delayMs = applied.delayMs;
        transport->dripBytesPerSecond = applied.dripBytesPerSecond;
        transport->announceLength = applied.announceLength;
        if (applied.status == 0 && applied.body.isEmpty() && applied.redirect.isEmpty())
            return std::nullopt; // the way of sending only: the real handler answers
        HttpResponse r;
        // A body without a status is sent as 200.
        r.status = applied.status ? applied.status : 200;
        // Tested before the redirect, so "truncated" wins when both are given. The response
        // carries only the status; dispatch() cuts the real body.
        if (applied.body == QLatin1String("truncated")) {
            transport->truncate = true;
            r.status = applied.status; // 0: keep the real status
            return r;
        }
        if (!applied.redirect.isEmpty()) {
            // Only 300 to 399 makes sense with a location: 307 is kept, while 0 or 500 becomes
            // 302. A redirect takes the place of the named bodies that follow.
            r.status = applied.status >= 300 && applied.status < 400 ? applied.status : 302;
            r.setHeader("location", applied.redirect.toUtf8());
            r.setHeader("content-type", "text/html; charset=utf-8");
            r.body = "<html><body>Moved.</body></html>";
        } else if (applied.body == QLatin1String("huge")) {
            r.body = hugeBody(applied.bytes);
            r.setHeader("content-type", "application/json; charset=utf-8");
        } else if (applied.body == QLatin1String("repeated")) {
            transport->repeat = true;
            return r;
        } else if (applied.body == QLatin1String("malformed")) {
            // Starts as a proper error object and breaks off inside the array, so a client meets
            // the parse error only after some readable JSON.
            r.body = "{\"errors\": [{\"code\": 131, \"message\": \"Internal error\"}, {oops";
            r.setHeader("content-type", "application/json; charset=utf-8");
        } else if (applied.body == QLatin1String("empty")) {
            r.body.clear();
            r.setHeader("content-type", "application/json; charset=utf-8");
        } else if (applied.body == QLatin1String("html")) {
            r.body = "<html><body><h1>Service unavailable</h1></body></html>";
            r.setHeader("content-type", "text/html; charset=utf-8");
        } else if (r.status >= 400) {
            // A negative code means none was given: code and message are then both picked by
            // status, and an errorMessage sent alone is not used. With a code of 0 or more the
            // caller's message stands, or "Error" if it is empty.
            int code = applied.errorCode;
            QString message = applied.errorMessage;
            if (code < 0) {
                switch (r.status) {
                case 429:
                    code = 88;
                    message = QStringLiteral("Rate limit exceeded");
                    break;
                case 401:
                    code = 32;
                    message = QStringLiteral("Could not authenticate you.");
                    break;
                case 403:
                    code = 200;
                    message = QStringLiteral("Forbidden.");
                    break;
                case 404:
                    code = 34;
                    message = QStringLiteral("Sorry, that page does not exist.");
                    break;
                case 503:
                    code = 130;
                    message = QStringLiteral("Over capacity");
                    break;
                default:
                    code = 131;
                    message = QStringLiteral("Internal error");
                    break;
                }
            }
            r = Reply::error(r.status, code, message.isEmpty() ? QStringLiteral("Error") : message);
        } else {
            // Reached by a status under 400 with no body name, or one not listed above.
            r.body = "{}";
        }
        // Also covers named bodies such as "html" sent with 429. A rateLimitReset of 0 means 900
        // seconds from now.
        if (r.status == 429)
            addRateLimitHeaders(r, 15, 0, applied.rateLimitReset);
        return r;
    }
    return std::nullopt;
}

HttpResponse ServiceApp::handleControl(const HttpRequest& request) {
    const QByteArray path = request.path;
    // A body that is missing, broken or not an object turns into an empty object, so the reads
    // below fall back to their defaults instead of failing.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (path == "/__control/health")
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    if (path == "/__control/reset" && request.method == "POST") {
        resetState();
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == "/__control/fault" && request.method == "POST") {
        Fault f;
        f.route = body.value(QLatin1String("route")).toString(QStringLiteral("*"));
        // Upper-cased here, like the command below, because applyFault() compares exactly: "post"
        // would not fit a POST. Empty fits every method.
        f.method = body.value(QLatin1String("method")).toString().toUpper().toLatin1();
        f.status = body.value(QLatin1String("status")).toInt(0);
        f.body = body.value(QLatin1String("body")).toString();
        f.delayMs = std::clamp(body.value(QLatin1String("delayMs")).toInt(0), 0, 120000);
        // Without a count the fault stays until it is cleared or the service is reset.
        f.remaining = body.value(QLatin1String("count")).toInt(-1);
        f.command = body.value(QLatin1String("command")).toString().toUpper().toLatin1();
        f.errorCode = body.value(QLatin1String("errorCode")).toInt(-1);
        f.errorMessage = body.value(QLatin1String("errorMessage")).toString();
        f.redirect = body.value(QLatin1String("redirect")).toString();
        constexpr qint64 kMaxHugeBytes = qint64(1) << 30;
        // Read as a double so that a number beyond the int range is clamped to 1 GiB; toInt()
        // would turn it into the default 0.
        f.bytes = std::clamp<qint64>(qint64(body.value(QLatin1String("bytes")).toDouble(0)), 0, kMaxHugeBytes);
        f.dripBytesPerSecond = std::max(0, body.value(QLatin1String("dripBytesPerSecond")).toInt(0));
        f.announceLength = body.value(QLatin1String("contentLength")).toBool(true);
        f.rateLimitReset = qint64(body.value(QLatin1String("rateLimitReset")).toDouble(0));
        // Refused because applyFault() counts down only positive values, so a stored 0 would act
        // like a fault without end.
        if (f.remaining == 0)
            return Reply::json(QJsonObject{{QStringLiteral("ok"), false}}, 400);
        faults_.append(f);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == "/__control/faults/clear" && request.method == "POST") {
        faults_.clear();
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == "/__control/requests") {
        if (request.method == "DELETE") {
            requests_ = QJsonArray{};
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
        return Reply::json(requests_);
    }
    if (path == "/__control/media-requests") {
        // DELETE falls through and answers with the now empty list, where /__control/requests
        // answers with "ok".
        if (request.method == "DELETE")
            mediaRequests_ = QJsonArray{};
        return Reply::json(mediaRequests_);
    }
    if (path == "/__control/requests/clear" && request.method == "POST") {
        requests_ = QJsonArray{};
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == "/__control/config" && request.method == "POST") {
        // Each current value is its own default, so a request may name just the settings it wants
        // to change.
        config_.checkAfterSecs = body.value(QLatin1String("checkAfterSecs")).toDouble(config_.checkAfterSecs);
        config_.imageFinalizeDelayMs =
            std::clamp(body.value(QLatin1String("imageFinalizeDelayMs")).toInt(config_.imageFinalizeDelayMs), 0, 60000);
        config_.processingPolls = body.value(QLatin1String("processingPolls")).toInt(config_.processingPolls);
        config_.failProcessing = body.value(QLatin1String("failProcessing")).toBool(config_.failProcessing);
        config_.repeatedCursor = body.value(QLatin1String("repeatedCursor")).toString(config_.repeatedCursor);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == "/__control/authorize" && request.method == "POST") {
        // A known screen_name wins over user_id. An unknown one is passed over, leaving user_id if
        // given and otherwise the present choice.
        QString userId = body.value(QLatin1String("user_id")).toString();
        if (const QString name = body.value(QLatin1String("screen_name")).toString(); !name.isEmpty())
            if (const ServiceUser* u = state_.userByScreenName(name))
                userId = u->id;
        if (!userId.isEmpty() && !state_.user(userId))
            return Reply::notFound();
        if (!userId.isEmpty())
            authorizingUserId_ = userId;
        // Unlike the user, this is not kept: a call without "deny" turns an earlier refusal off.
        denyAuthorization_ = body.value(QLatin1String("deny")).toBool(false);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == "/__control/revoke" && request.method == "POST") {
        // The user's access token stops working; the next sign-in hands out the new one.
        QString userId = body.value(QLatin1String("user_id")).toString();
        if (const QString name = body.value(QLatin1String("screen_name")).toString(); !name.isEmpty())
            if (const ServiceUser* u = state_.userByScreenName(name))
                userId = u->id;
        ServiceUser* user = userId.isEmpty() ? nullptr : state_.user(userId);
        if (!user)
            return Reply::notFound();
        // Token and secret are replaced as a pair, and both are returned so the caller can sign at
        // once without a new sign-in.
        user->token = user->id + QStringLiteral("-") + randomToken(40);
        user->tokenSecret = randomToken(43);
        return Reply::json(
            QJsonObject{{QStringLiteral("token"), user->token}, {QStringLiteral("token_secret"), user->tokenSecret}});
    }
    if (path == "/__control/tweets" && request.method == "POST") {
        QString userId = body.value(QLatin1String("user_id")).toString();
        if (const QString name = body.value(QLatin1String("screen_name")).toString(); !name.isEmpty())
            if (const ServiceUser* u = state_.userByScreenName(name))
                userId = u->id;
        // The second user by default, and so not the one who signs in by default; with just one
        // user it is that one.
        if (userId.isEmpty())
            userId = state_.userOrder.value(1, state_.userOrder.value(0));
        if (!state_.user(userId))
            return Reply::notFound();
        const int count = std::clamp(body.value(QLatin1String("count")).toInt(1), 1, 500);
        const QString text = body.value(QLatin1String("text")).toString(QStringLiteral("Fresh news"));
        // "in_reply_to": the id of the status the new tweets answer.
        QJsonObject extras;
        if (const QString parentId = body.value(QLatin1String("in_reply_to")).toString(); !parentId.isEmpty()) {
            const ServiceTweet* parent = state_.tweet(parentId.toLongLong());
            if (!parent)
                return Reply::notFound();
            // Written from the parent found, not from the text sent in, so the id has its plain
            // decimal form.
            extras.insert(QStringLiteral("in_reply_to_status_id_str"), QString::number(parent->id));
            extras.insert(QStringLiteral("in_reply_to_user_id_str"), parent->userId);
            extras.insert(QStringLiteral("in_reply_to_screen_name"),
                          state_.users.value(parent->userId).profile.value(QLatin1String("screen_name")).toString());
        }
        QJsonArray created;
        for (int i = 0; i < count; ++i) {
            // One tweet keeps the text as given; several are numbered from 1, as in "Fresh news
            // 1", "Fresh news 2".
            const QString full = count == 1 ? text : text + QStringLiteral(" ") + QString::number(i + 1);
            const qint64 id = state_.addTweet(userId, full, extras);
            created.append(state_.renderTweet(id, QString(), true));
        }
        return Reply::json(created);
    }
    if (path == "/__control/messages" && request.method == "POST")
        return addMessages(body);
    if (path == "/__control/state" && request.method == "GET") {
        // The tweets are ordered by id, so the last key is the newest. Ids go out as text because
        // many JSON readers hold numbers as doubles, which are exact only up to 53 bits.
        QJsonObject o{{QStringLiteral("tweets"), int(state_.tweets.size())},
                      {QStringLiteral("newest_id"),
                       state_.tweets.empty() ? QString() : QString::number(state_.tweets.rbegin()->first)},
                      {QStringLiteral("uploads"), int(state_.uploads.size())},
                      {QStringLiteral("next_id"), QString::number(state_.nextId)}};
        return Reply::json(o);
    }
    return Reply::notFound();
}

// Serves both /media/ and, with a rewritten path, /dm_media/. HEAD gets the same status and
// headers as GET with an empty body.
HttpResponse ServiceApp::handleMediaFile(const HttpRequest& request) {
    QString name = FormCodec::percentDecode(request.path.mid(7), false);
    // A picture asked in a named size ("…/XYZ?format=jpg&name=large") is the picture XYZ.jpg.
    const QString format = FormCodec::value(FormCodec::parseForm(request.rawQuery), QStringLiteral("format"));
    // Only the last segment is looked at: "XYZ" with format=jpg becomes "XYZ.jpg", while "XYZ.png"
    // stays as it is.
    if (!format.isEmpty() && !name.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        name += QLatin1Char('.') + format;
    // Has to come after the decoding and the added format, since either could bring in the two
    // dots.
    if (name.contains(QLatin1String("..")))
        return Reply::notFound();
    std::optional<ServiceMedia> media;
    // Media held in the state goes before a built-in sample of the same name.
    if (const auto it = state_.media.constFind(name); it != state_.media.constEnd())
        media = *it;
    else
        media = MediaFiles::sample(name);
    if (!media)
        return textReply(404, "not found");
    // "?unsized=1": the body without its length, ended by closing the connection.
    if (FormCodec::value(FormCodec::parseForm(request.rawQuery), QStringLiteral("unsized")) == QLatin1String("1")) {
        // Returned before the range is read, so a Range header has no effect on an unsized answer.
        HttpResponse r = textReply(200, request.method == "HEAD" ? QByteArray() : media->data, media->contentType);
        r.announceLength = false;
        return r;
    }
    // A byte range, as a video player asks for when it seeks or starts over.
    const QByteArray range = request.header("range").trimmed();
    const qsizetype size = media->data.size();
    // One range only. A list of ranges or another unit is passed over, and the whole file goes out
    // with 200.
    if (range.startsWith("bytes=") && !range.contains(',')) {
        const QList<QByteArray> bounds = range.mid(6).split('-');
        bool startOk = false, endOk = false;
        qsizetype start = bounds.value(0).toLongLong(&startOk);
        // The end may be left out: for 1000 bytes, "bytes=500-" runs from 500 to 999. endOk is set
        // separately just below, as nothing was parsed.
        qsizetype end = bounds.value(1).isEmpty() ? size - 1 : bounds.value(1).toLongLong(&endOk);
        if (bounds.value(1).isEmpty())
            endOk = true;
        if (bounds.size() == 2 && !startOk && endOk && !bounds.value(1).isEmpty()) { // "bytes=-N": the last N
            // For 1000 bytes, "bytes=-100" gives 900 to 999. An N larger than the file starts at
            // 0; an N of 0 puts start at the size, which is refused below.
            start = std::max<qsizetype>(0, size - end);
            end = size - 1;
            startOk = true;
        }
        // Covers unreadable numbers, a start past the last byte, a backward range such as "5-2",
        // and any range of an empty file. The header tells the client the real size.
        if (!startOk || !endOk || start >= size || end < start) {
            HttpResponse r = textReply(416, QByteArray(), media->contentType);
            r.setHeader("content-range", "bytes */" + QByteArray::number(size));
            return r;
        }
        // An end past the file is cut, not refused: "0-5000" of 1000 bytes becomes 0 to 999. Both
        // ends are inclusive, hence the + 1 in the length below.
        end = std::min(end, size - 1);
        HttpResponse r = textReply(
            206, request.method == "HEAD" ? QByteArray() : media->data.mid(start, end - start + 1), media->contentType);
        r.setHeader("content-range", "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/' +
                                         QByteArray::number(size));
        r.setHeader("accept-ranges", "bytes");
        r.setHeader("cache-control", "max-age=86400");
        return r;
    }
    HttpResponse r = textReply(200, request.method == "HEAD" ? QByteArray() : media->data, media->contentType);
    r.setHeader("accept-ranges", "bytes");
    r.setHeader("cache-control", "max-age=86400");
    return r;
}

// Checks the signature and the user, then hands over to handleMediaFile(). It writes its own log
// fields because dispatch() calls it before filling any.
HttpResponse ServiceApp::handleMessageMedia(const HttpRequest& request, QJsonObject& logEntry) {
    logEntry.insert(QStringLiteral("method"), QString::fromLatin1(request.method));
    logEntry.insert(QStringLiteral("path"), FormCodec::percentDecode(request.path, false));
    const OAuthCheck check = verifier_.verify(request, FormCodec::parseForm(request.rawQuery), true);
    logEntry.insert(QStringLiteral("signed"), check.ok);
    if (!check.ok)
        return Reply::error(check.httpStatus, check.errorCode, check.errorMessage);
    // A good signature is not enough, as a pending request token can sign too but belongs to no
    // user yet.
    if (!state_.userByToken(check.token))
        return Reply::error(401, 89, QStringLiteral("Invalid or expired token."));
    // A fault answers a signed request in place of the file.
    FaultTransport transport;
    // Looked up only after the checks above, so a request that fails them does not use up a
    // counted fault.
    if (std::optional<HttpResponse> fault = applyFault(request, &transport); fault && !transport.truncate) {
        logEntry.insert(QStringLiteral("fault"), true);
        // dispatch() returns this response directly, so the way of sending has to be copied here.
        fault->delayMs = transport.delayMs;
        fault->dripBytesPerSecond = transport.dripBytesPerSecond;
        fault->announceLength = transport.announceLength;
        return *fault;
    }
    // The rest of the path is kept: "/dm_media/a.jpg" is looked up as "/media/a.jpg". Working on a
    // copy leaves the logged path as it was sent.
    HttpRequest file = request;
    file.path = "/media/" + request.path.mid(int(qstrlen("/dm_media/")));
    return handleMediaFile(file);
}

// Messages from other accounts, as if they had written them: "from" (screen name; the second user
// by default) to "to" (screen name; the first user by default), "count" of them (texts numbered
// when more than one), each newer than every message before; "media" attaches a photo.
HttpResponse ServiceApp::addMessages(const QJsonObject& body) {
    // A name that is given but unknown yields an empty id and so a 404 below; the fallback
    // position counts only when no name is given.
    auto userId = [&](const char* key, int fallback) -> QString {
        if (const QString name = body.value(QLatin1String(key)).toString(); !name.isEmpty()) {
            const ServiceUser* u = state_.userByScreenName(name);
            return u ? u->id : QString();
        }
        return state_.userOrder.value(fallback);
    };
    const QString sender = userId("from", 1);
    const QString recipient = userId("to", 0);
    if (sender.isEmpty() || recipient.isEmpty() || sender == recipient)
        return Reply::notFound();
    const int count = std::clamp(body.value(QLatin1String("count")).toInt(1), 1, 1000);
    const QString text = body.value(QLatin1String("text")).toString(QStringLiteral("Hello there"));
    const bool withMedia = body.value(QLatin1String("media")).toBool(false);
    QJsonArray created;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        ServiceMessage m;
        m.id = state_.newId();
        // Keeps the times strictly rising, although now is read once: with now at 5000 and only
        // older messages, three new ones get 5000, 5001 and 5002. It relies on the newest message
        // being first in the list.
        m.createdMs = std::max(now, state_.messages.isEmpty() ? 0 : state_.messages.first().createdMs + 1);
        m.senderId = sender;
        m.recipientId = recipient;
        m.text = count == 1 ? text : text + QStringLiteral(" ") + QString::number(i + 1);
        // The indices cover 23 characters, starting one past the end of the text: "Hello there"
        // has 11, so they are 12 and 35. The {{base}} in the link is filled in by handle().
        if (withMedia)
            m.attachment = QJsonObject{
                {QStringLiteral("type"), QStringLiteral("media")},
                {QStringLiteral("media"),
                 QJsonObject{
                     {QStringLiteral("id"), m.id.toLongLong()},
                     {QStringLiteral("id_str"), m.id},
                     {QStringLiteral("media_url_https"),
                      QStringLiteral("{{base}}/media/dm-") + m.id + QStringLiteral("-600x400.jpg")},
                     {QStringLiteral("url"), TweetText::shortLink(m.id.toULongLong())},
                     {QStringLiteral("display_url"), QStringLiteral("pic.twitter.com/dm")},
                     {QStringLiteral("expanded_url"), QStringLiteral("https://twitter.com/messages/media/") + m.id},
                     {QStringLiteral("type"), QStringLiteral("photo")},
                     {QStringLiteral("indices"), QJsonArray{int(m.text.size()) + 1, int(m.text.size()) + 24}}}}};
        // Put in front because the list runs from newest to oldest, which the time computed above
        // depends on.
        state_.messages.prepend(m);
        created.append(state_.renderMessage(m));
    }
    return Reply::json(created);
}

HttpResponse ServiceApp::handleAuthorize(const HttpRequest& request) {
    const QString token = FormCodec::value(FormCodec::parseForm(request.rawQuery), QStringLiteral("oauth_token"));
    // A changeable iterator, as the approval below is written into the stored entry for
    // access_token to find.
    auto it = requestTokens_.find(token);
    if (token.isEmpty() || it == requestTokens_.end())
        return textReply(400, "<html><body>This page is no longer valid.</body></html>", "text/html; charset=utf-8");
    QString query;
    // A refusal hands out no verifier and leaves the pending entry in the table.
    if (denyAuthorization_) {
        query = QStringLiteral("denied=") + QString::fromLatin1(FormCodec::percentEncode(token));
    } else {
        // Each visit makes a new verifier, so only the latest one can be exchanged. The user is
        // fixed at this moment; a later /__control/authorize does not alter it.
        it->verifier = randomToken(32);
        it->userId = authorizingUserId_;
        query = QStringLiteral("oauth_token=") + QString::fromLatin1(FormCodec::percentEncode(token)) +
                QStringLiteral("&oauth_verifier=") + it->verifier;
    }
    QString location = it->callback;
    // The callback may already have a query: "app?x=1" goes on with "&", plain "app" with "?".
    location += location.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    location += query;
    HttpResponse r = textReply(302, "<html><body>Redirecting you back to the application.</body></html>",
                               "text/html; charset=utf-8");
    r.setHeader("location", location.toUtf8());
    return r;
}

HttpResponse ServiceApp::handleSignedRequest(const HttpRequest& request, QJsonObject& logEntry) {
    const QByteArray type = request.header("content-type").toLower();
    // Two lists, because an OAuth 1.0 signature covers the query and a form body but not multipart
    // fields or JSON. The handlers get allParams; adding multipart fields to signedParams would
    // make correctly signed uploads fail.
    ParamList signedParams = FormCodec::parseForm(request.rawQuery);
    ParamList allParams = signedParams;
    QList<MultipartPart> files;
    QJsonDocument json;
    QString bodyKind = QStringLiteral("none");
    if (!request.body.isEmpty()) {
        if (type.startsWith("application/x-www-form-urlencoded")) {
            bodyKind = QStringLiteral("form");
            const ParamList form = FormCodec::parseForm(request.body);
            signedParams += form;
            allParams += form;
            logEntry.insert(QStringLiteral("form"), paramsObject(form));
        } else if (type.startsWith("multipart/form-data")) {
            bodyKind = QStringLiteral("multipart");
            QList<MultipartPart> parts;
            // Needs the header as it was sent, not the lower-cased type, since the boundary is
            // case-sensitive.
            if (!FormCodec::parseMultipart(request.header("content-type"), request.body, parts))
                return Reply::error(400, 3, QStringLiteral("Invalid multipart body."));
            QJsonObject fields;
            QJsonArray fileInfo;
            for (const MultipartPart& part : parts) {
                // A part with a file name goes to the handler as a file, and only its name, type
                // and size are logged. Other parts become parameters in full, with just the logged
                // copy cut short.
                if (part.hasFileName) {
                    files.append(part);
                    fileInfo.append(QJsonObject{{QStringLiteral("name"), part.name},
                                                {QStringLiteral("filename"), part.fileName},
                                                {QStringLiteral("contentType"), QString::fromLatin1(part.contentType)},
                                                {QStringLiteral("size"), part.data.size()}});
                } else {
                    allParams.append({part.name, QString::fromUtf8(part.data)});
                    fields.insert(part.name, QString::fromUtf8(part.data).left(kMaxLoggedValueChars));
                }
            }
            logEntry.insert(QStringLiteral("multipart"),
                            QJsonObject{{QStringLiteral("fields"), fields}, {QStringLiteral("files"), fileInfo}});
        } else if (type.startsWith("application/json")) {
            bodyKind = QStringLiteral("json");
            QJsonParseError error;
            json = QJsonDocument::fromJson(request.body, &error);
            // A broken body is answered before the signature is checked, and before bodyKind and
            // params reach the log.
            if (error.error != QJsonParseError::NoError)
                return Reply::error(400, 3, QStringLiteral("Invalid JSON body."));
            logEntry.insert(QStringLiteral("json"),
                            json.isObject() ? QJsonValue(json.object()) : QJsonValue(json.array()));
        } else {
            bodyKind = QStringLiteral("other");
        }
    }
    logEntry.insert(QStringLiteral("bodyKind"), bodyKind);
    logEntry.insert(QStringLiteral("params"), paramsObject(allParams));

    const QByteArray path = request.path;
    const bool isOAuthStep = path.startsWith("/oauth/") || path.startsWith("/oauth2/");
    // The last argument is false for the sign-in steps, as request_token is sent before the client
    // has any token.
    const OAuthCheck check = verifier_.verify(request, signedParams, !isOAuthStep);
    // Logged before the result is looked at, so a refused request still shows which OAuth values
    // it carried. The nonce is left out.
    if (!check.oauthParams.isEmpty()) {
        QJsonObject oauth = paramsObject(check.oauthParams);
        oauth.remove(QStringLiteral("oauth_nonce"));
        logEntry.insert(QStringLiteral("oauth"), oauth);
    }
    if (!check.ok)
        return Reply::error(check.httpStatus, check.errorCode, check.errorMessage);
    if (isOAuthStep) {
        // Values such as oauth_callback and oauth_verifier can arrive among the OAuth parameters,
        // so they are joined with the ordinary ones.
        ParamList stepParams = allParams;
        stepParams += check.oauthParams;
        return handleOAuthStep(path, check, stepParams);
    }

    const ServiceUser* viewer = state_.userByToken(check.token);
    // Catches a request signed with a pending request token, which the verifier's lookup also
    // knows.
    if (!viewer)
        return Reply::error(401, 89, QStringLiteral("Invalid or expired token."));
    // Comes after the sign-in checks, so a badly signed request for an unknown path gets the
    // signature error and not a 404.
    if (!path.startsWith("/1.1/"))
        return Reply::notFound();
    RouteContext context{request, state_, config_, viewer->id, allParams, files, json, QString()};
    HttpResponse response = runRoute(context);
    // Fixed numbers: the remaining count does not go down from call to call. A 429 comes only from
    // a fault, with headers of its own.
    addRateLimitHeaders(response, 900, 899);
    return response;
}

// The caller has checked for "/1.1/", whose 5 characters are cut off here, so the patterns start
// after it. A path known only under another method ends in the same 404 as an unknown path.
HttpResponse ServiceApp::runRoute(RouteContext& context) {
    const QString path = FormCodec::percentDecode(context.request.path.mid(5), false);
    QByteArray method = context.request.method;
    for (const Route& route : routes_) {
        QString id;
        if (!matchPattern(route.pattern, path, &id))
            continue;
        // Goes on searching, so one path can have separate routes for GET and POST.
        if (route.method != method)
            continue;
        if (route.pattern.contains(QLatin1String("{id}"))) {
            bool digits = !id.isEmpty();
            // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
            for (const QChar c : id)
                digits = digits && c.isDigit() && c.unicode() < 128;
            // Ends the search: later routes are not tried. A fixed name that would also fit an
            // "{id}" pattern has to be registered before it under the same method.
            if (!digits)
                return Reply::notFound();
            context.id = id;
        }
        return route.handler(context);
    }
    return Reply::notFound();
}

// Runs only after the signature has been checked. params holds the request's own parameters and
// the OAuth ones together.
HttpResponse ServiceApp::handleOAuthStep(const QByteArray& path, const OAuthCheck& check, const ParamList& params) {
    if (path == "/oauth/request_token") {
        const QString callback = FormCodec::value(params, QStringLiteral("oauth_callback"));
        if (callback.isEmpty())
            return Reply::error(401, 32, QStringLiteral("Callback URL not approved for this client application."));
        // Tested before the insert, so the table can reach 1001 entries; the next request empties
        // it, and sign-ins under way have to start again.
        if (requestTokens_.size() > kMaxPendingRequestTokens)
            requestTokens_.clear();
        // The two empty values are the verifier and the user, which handleAuthorize() fills in.
        RequestToken t{randomToken(32), randomToken(40), callback, QString(), QString()};
        requestTokens_.insert(t.token, t);
        const QByteArray body = "oauth_token=" + FormCodec::percentEncode(t.token) +
                                "&oauth_token_secret=" + FormCodec::percentEncode(t.secret) +
                                "&oauth_callback_confirmed=true";
        return textReply(200, body, "text/html; charset=utf-8");
    }
    if (path == "/oauth/access_token") {
        const auto it = requestTokens_.constFind(check.token);
        const QString verifier = FormCodec::value(params, QStringLiteral("oauth_verifier"));
        // The test for an empty stored verifier matters: without it, a token nobody approved could
        // be exchanged by sending no verifier, as both would be empty and so equal.
        if (check.token.isEmpty() || it == requestTokens_.constEnd() || it->verifier.isEmpty() ||
            verifier != it->verifier)
            return Reply::error(401, 32, QStringLiteral("Invalid request token."));
        const ServiceUser* u = state_.user(it->userId);
        // Makes the request token good for one exchange, even if its user is not found. The user
        // is looked up first because the iterator must not be used after the removal.
        requestTokens_.remove(check.token);
        if (!u)
            return Reply::error(401, 32, QStringLiteral("Invalid request token."));
        // Hands out the user's current token pair, so repeated sign-ins get the same one until
        // /__control/revoke replaces it.
        const QByteArray body =
            "oauth_token=" + FormCodec::percentEncode(u->token) +
            "&oauth_token_secret=" + FormCodec::percentEncode(u->tokenSecret) + "&user_id=" + u->id.toLatin1() +
            "&screen_name=" + FormCodec::percentEncode(u->profile.value(QLatin1String("screen_name")).toString());
        return textReply(200, body, "text/html; charset=utf-8");
    }
    // The bearer token is made up for this answer and not stored, so the verifier's lookup does
    // not know it.
    if (path == "/oauth2/token")
        return Reply::json(QJsonObject{{QStringLiteral("token_type"), QStringLiteral("bearer")},
                                       {QStringLiteral("access_token"), QStringLiteral("AAAA") + randomToken(60)}});
    if (path == "/oauth2/invalidate_token")
        return Reply::json(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("AAAA") + randomToken(60)}});
    return Reply::notFound();
}

} // namespace nuvra::service
