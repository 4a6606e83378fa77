/*
 * Sends an account's API requests and brings the replies back as closures on the right queue.
 * perform turns an endpoint into a path and parameters, sendJSONRequest passes them to the OAuth
 * client, and decodeJSONResponse parses the reply on a pool thread before delivering it. The
 * cursor and search variants wrap the success closure to pick out the members they need. A failure
 * that suggests a dead session also goes to checkSession, which may lead to endSession; atomic
 * flags keep both from running twice at once.
 */
#include "api/TwitterClient.h"

#include "api/ApiSettings.h"
#include "api/SessionEnd.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

namespace nuvra::api {

// `accountId_` stays empty here, and as long as it is empty checkSession does nothing.
TwitterClient::TwitterClient() {
    const ApiSettings settings = ApiSettings::current();
    key_ = settings.consumerKey;
    client_ = std::make_shared<OAuthClient>(settings.consumerKey, settings.consumerSecret);
}

TwitterClient::TwitterClient(const QString& accessToken, const QString& accessTokenSecret) {
    const ApiSettings settings = ApiSettings::current();
    key_ = settings.consumerKey;
    client_ =
        std::make_shared<OAuthClient>(settings.consumerKey, settings.consumerSecret, accessToken, accessTokenSecret);
}

void TwitterClient::deliverFailure(const Queue& queue, const Failure& failure, const RequestError& error) {
    if (!failure)
        return;
    (queue ? *queue : platform::DispatchQueue::main()).async([failure, error] { failure(error); });
}

// One refused token may be a passing fault of the service: the session has ended when the
// account's own credentials are refused as well.
void TwitterClient::checkSession() {
    // The exchange stands last, so the flag is claimed only when a check will really start.
    // Refusals that arrive while it is under way find the flag set and start no second check.
    if (accountId_.isEmpty() || sessionEnded_ || checkingSession_.exchange(true))
        return;
    // A weak pointer, so that a pending check does not keep a dropped client alive.
    const std::weak_ptr<TwitterClient> weak = weak_from_this();
    fetchVerifiedAccount(
        {.skipStatus = true},
        [weak](const JSON&, const HTTPResponse&) {
            if (const auto self = weak.lock())
                self->checkingSession_ = false;
        },
        [weak](const RequestError& error) {
            const auto self = weak.lock();
            if (!self)
                return;
            // Cleared on failure as on success: if the check failed for another reason, such as a
            // lost connection, a later refusal can ask again.
            self->checkingSession_ = false;
            if (endsSession(error))
                self->endSession();
        });
}

void TwitterClient::endSession() {
    // Of several callers only the first gets past this line, so the end is announced once.
    if (sessionEnded_.exchange(true))
        return;
    qCInfo(lcApi) << "the service ended the session of account" << accountId_ << "- its requests stop";
    // Refusal is switched on before the announcement, so those who receive it find the client
    // already stopped. The announcement carries a copy of the account id and does not need the
    // client to live on.
    client_->refuseRequests(QStringLiteral("The account's session has ended: sign in again"));
    platform::runOnMainNowOrLater([accountId = accountId_] {
        platform::NotificationCenter::defaultCenter().post(kAccountSessionDidEndNotification, nullptr,
                                                           {{kSessionAccountIdKey, accountId}});
    });
}

RequestTask TwitterClient::sendJSONRequest(const QString& path, TwitterURL base, HTTPMethodType method,
                                           const Parameters& parameters, const Queue& queue, Success success,
                                           Failure failure) {
    // Holds no reference to the client: the reply is still decoded and delivered if the client has
    // gone by then.
    auto onData = [queue, success, failure](const QByteArray& data, const HTTPResponse& response) {
        decodeJSONResponse(data, response, queue, success, failure);
    };
    // Transport failures arrive on the main thread: without a queue they are handed over there at once.
    auto onFailure = [weak = weak_from_this(), queue, failure](const RequestError& error) {
        // Comes before the test for a failure closure, so a request sent without one still
        // triggers the session check.
        if (endsSession(error))
            if (const auto self = weak.lock())
                self->checkSession();
        if (!failure)
            return;
        if (queue)
            queue->async([failure, error] { failure(error); });
        else
            failure(error);
    };
    if (method == HTTPMethodType::GET)
        return client_->signedGet(path, base, parameters, std::move(onData), std::move(onFailure));
    return client_->signedPost(path, base, parameters, std::move(onData), std::move(onFailure));
}

void TwitterClient::decodeJSONResponse(const QByteArray& data, const HTTPResponse& response, const Queue& queue,
                                       Success success, Failure failure) {
    const platform::DispatchQueue delivery = queue ? *queue : platform::DispatchQueue::main();
    // Copies the data, the response and the closures, because the references passed in may be gone
    // when the pool thread runs.
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([=] {
        auto parsed = JSON::parse(data);
        if (auto* json = std::get_if<JSON>(&parsed)) {
            delivery.async([success, json = *json, response] {
                if (success)
                    success(json, response);
            });
            return;
        }
        // Reached only when parsing failed. A 204 reply without a body becomes a success, while an
        // empty 500 reply, or a 200 reply with broken JSON, goes on to the failure closure with
        // the parse error.
        const bool emptySuccess = response.statusCode >= 200 && response.statusCode <= 299 && data.isEmpty();
        if (emptySuccess) {
            delivery.async([success, response] {
                if (success)
                    success(JSON(QStringLiteral("{}")), response);
            });
            return;
        }
        const TwitterError error = std::get<TwitterError>(parsed);
        delivery.async([failure, error] {
            if (failure)
                failure(error);
        });
    });
}

RequestTask TwitterClient::perform(const Endpoint& endpoint, const PathArguments& pathArguments,
                                   const Parameters& parameters, const Queue& queue, Success success, Failure failure) {
    const auto path = endpoint.path(pathArguments);
    // The failure closure is queued and the caller gets an empty task, as nothing was sent.
    if (!path) {
        deliverFailure(queue, failure, RequestError::refused(QStringLiteral("Invalid identifier in request path")));
        return {};
    }
    Parameters sending = parameters;
    // The whole map becomes the value of a single entry: {"a": 1} is passed on as {"json-body":
    // {"a": 1}}.
    if (endpoint.body == Endpoint::Body::json)
        sending = Parameters{{QStringLiteral("json-body"), QVariant(parameters)}};
    return sendJSONRequest(*path, endpoint.base, endpoint.method, sending, queue, std::move(success),
                           std::move(failure));
}

RequestTask TwitterClient::performCursorPage(const Endpoint& endpoint, const Parameters& parameters, const Queue& queue,
                                             CursorPageSuccess success, Failure failure) {
    // The closure below keeps this bare pointer until the reply arrives, so an endpoint's
    // `itemsKey` must point to text that outlives the request, as a string literal does.
    const char* itemsKey = endpoint.itemsKey ? endpoint.itemsKey : "users";
    return perform(
        endpoint, {}, parameters, queue,
        [itemsKey, success](const JSON& json, const HTTPResponse&) { deliverCursorPage(json, itemsKey, success); },
        std::move(failure));
}

RequestTask TwitterClient::performSearch(const Endpoint& endpoint, const Parameters& parameters, const Queue& queue,
                                         SearchSuccess success, Failure failure) {
    return perform(
        endpoint, {}, parameters, queue,
        [success](const JSON& json, const HTTPResponse&) { deliverSearchResults(json, success); }, std::move(failure));
}

void TwitterClient::deliverCursorPage(const JSON& reply, const char* itemsKey, const CursorPageSuccess& success) {
    if (!success)
        return;
    JSON items;
    std::optional<QString> previous;
    std::optional<QString> next;
    const auto members = reply.asObject();
    // A reply that is no object, or an empty one, still counts as a success: the closure gets a
    // default JSON value and no cursors, so callers must cope with missing items.
    if (members && !members->isEmpty()) {
        items = reply[QLatin1String(itemsKey)];
        previous = reply["previous_cursor_str"].asString();
        next = reply["next_cursor_str"].asString();
    }
    success(items, previous, next);
}

void TwitterClient::deliverSearchResults(const JSON& reply, const SearchSuccess& success) {
    if (!success)
        return;
    JSON statuses;
    JSON metadata;
    const auto members = reply.asObject();
    // The same rule as for cursor pages: without members both values stay default-constructed, and
    // the closure runs all the same.
    if (members && !members->isEmpty()) {
        statuses = reply["statuses"];
        metadata = reply["search_metadata"];
    }
    success(statuses, metadata);
}

} // namespace nuvra::api
