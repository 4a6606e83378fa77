/*
 * Reads timelines and single statuses, and likes or retweets them. The home, mentions and user
 * timelines share fetchTimeline, which merges the options into a parameter set and sends a GET by
 * path; the other methods describe their request with an endpoint and go through perform. Either
 * way the success closure is wrapped by forward, so callers may leave it empty. The timeline,
 * favorites, list and single-status reads take the caller's queue, and the remaining methods pass
 * nullopt.
 */
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace nuvra::api {

namespace {

// Forwards (JSON, response) to the caller's closure when there is one.
TwitterClient::Success forward(TwitterClient::Success success) {
    // Owns the caller's closure until the reply comes and tests it then, since calling an empty
    // std::function throws std::bad_function_call.
    return [success = std::move(success)](const JSON& json, const HTTPResponse& response) {
        if (success)
            success(json, response);
    };
}

// An unset flag means the key must not be sent, so a value already in the parameters is removed
// rather than kept. With trim_user true in the parameters and nullopt as the flag, the request
// goes out without trim_user; with false as the flag, it carries false.
void setOrRemove(Parameters& parameters, const QString& key, std::optional<bool> flag) {
    if (flag)
        parameters.insert(key, *flag);
    else
        parameters.remove(key);
}

} // namespace

// Works on a copy, and applies the options after the caller's parameters so that the options
// decide. A trim_user or include_entities passed in parameters therefore never survives by itself:
// it is overwritten or removed. Put these two in the options, and only other keys in the
// parameters.
void TwitterClient::fetchTimeline(const QString& path, const Parameters& parameters, const TimelineOptions& options,
                                  const Queue& queue, Success success, Failure failure) {
    Parameters sending = parameters;
    TwitterPage::addParameters(options.page, sending);
    setOrRemove(sending, QStringLiteral("trim_user"), options.trimUser);
    setOrRemove(sending, QStringLiteral("include_entities"), options.includeEntities);
    sendJSONRequest(path, TwitterURL::api, HTTPMethodType::GET, sending, queue, forward(std::move(success)),
                    std::move(failure));
}

// Adds no parameters of its own, so page and flags from the options are all that shapes the
// request.
void TwitterClient::fetchHomeTimeline(const TimelineOptions& options, const Queue& queue, Success success,
                                      Failure failure) {
    fetchTimeline(QString::fromLatin1(Endpoints::kHomeTimeline.pathTemplate), {}, options, queue, std::move(success),
                  std::move(failure));
}

// Differs from the home timeline in its path alone; changes to how options are sent belong in
// fetchTimeline, where they reach both.
void TwitterClient::fetchMentionsTimeline(const TimelineOptions& options, const Queue& queue, Success success,
                                          Failure failure) {
    fetchTimeline(QString::fromLatin1(Endpoints::kMentionsTimeline.pathTemplate), {}, options, queue,
                  std::move(success), std::move(failure));
}

// The user id and the retweet flag travel in the parameters, because fetchTimeline knows neither.
// The other three options are copied into a TimelineOptions; trimUser and includeEntities must go
// that way, since fetchTimeline would strip them from the parameters.
void TwitterClient::fetchUserTimeline(const QString& userId, const UserTimelineOptions& options, const Queue& queue,
                                      Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("user_id"), userId)
                                      .given(QStringLiteral("include_rts"), options.includeRetweets)
                                      .build();
    fetchTimeline(QString::fromLatin1(Endpoints::kUserTimeline.pathTemplate), parameters,
                  {.page = options.page, .trimUser = options.trimUser, .includeEntities = options.includeEntities},
                  queue, std::move(success), std::move(failure));
}

// The user id is optional here, unlike in fetchUserTimeline. No trim or entity flag is sent.
void TwitterClient::fetchFavorites(const FavoritesOptions& options, const Queue& queue, Success success,
                                   Failure failure) {
    const Parameters parameters =
        ParameterBuilder().given(QStringLiteral("user_id"), options.userId).page(options.page).build();
    perform(Endpoints::kFavorites, {}, parameters, queue, forward(std::move(success)), std::move(failure));
}

// Goes through perform rather than fetchTimeline, so the flags are written straight into the
// parameters and nothing is removed afterwards.
void TwitterClient::fetchListStatuses(const QString& listId, const ListTimelineOptions& options, const Queue& queue,
                                      Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("list_id"), listId)
                                      .page(options.page)
                                      .given(QStringLiteral("include_entities"), options.includeEntities)
                                      .given(QStringLiteral("include_rts"), options.includeRetweets)
                                      .build();
    perform(Endpoints::kListStatuses, {}, parameters, queue, forward(std::move(success)), std::move(failure));
}

// The id is an ordinary parameter here, not a path value as in fetchRetweets and the retweet
// methods.
void TwitterClient::fetchStatus(const QString& id, const StatusOptions& options, const Queue& queue, Success success,
                                Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("id"), id)
                                      .given(QStringLiteral("trim_user"), options.trimUser)
                                      .given(QStringLiteral("include_my_retweet"), options.includeMyRetweet)
                                      .given(QStringLiteral("include_entities"), options.includeEntities)
                                      .build();
    perform(Endpoints::kShowStatus, {}, parameters, queue, forward(std::move(success)), std::move(failure));
}

// All ids go into a single request: the list is neither split nor checked for being empty here, so
// any limit on its length is up to the caller.
void TwitterClient::fetchStatuses(const QStringList& ids, const StatusLookupOptions& options, Success success,
                                  Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .ids(QStringLiteral("id"), ids)
                                      .given(QStringLiteral("include_entities"), options.includeEntities)
                                      .given(QStringLiteral("map"), options.map)
                                      .build();
    perform(Endpoints::kLookupStatuses, {}, parameters, std::nullopt, forward(std::move(success)), std::move(failure));
}

// The status id is passed as a path value and the count as a parameter. The count is sent on every
// call and is not range-checked here.
void TwitterClient::fetchRetweets(const QString& statusId, int count, Success success, Failure failure) {
    perform(Endpoints::kRetweets, {{QStringLiteral("id"), statusId}},
            ParameterBuilder().set(QStringLiteral("count"), count).build(), std::nullopt, forward(std::move(success)),
            std::move(failure));
}

// Liking sends the id among the parameters, with no path values. unlikeStatus builds the same set
// for the opposite endpoint, so a change to one usually belongs in both.
void TwitterClient::likeStatus(const QString& id, std::optional<bool> includeEntities, Success success,
                               Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("id"), id)
                                      .given(QStringLiteral("include_entities"), includeEntities)
                                      .build();
    perform(Endpoints::kCreateFavorite, {}, parameters, std::nullopt, forward(std::move(success)), std::move(failure));
}

void TwitterClient::unlikeStatus(const QString& id, std::optional<bool> includeEntities, Success success,
                                 Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("id"), id)
                                      .given(QStringLiteral("include_entities"), includeEntities)
                                      .build();
    perform(Endpoints::kDestroyFavorite, {}, parameters, std::nullopt, forward(std::move(success)), std::move(failure));
}

// The id goes in perform's path values and only trim_user in the parameters, the reverse of
// likeStatus. Moving the id to the parameters would leave the path without its value.
void TwitterClient::retweetStatus(const QString& id, std::optional<bool> trimUser, Success success, Failure failure) {
    perform(Endpoints::kRetweet, {{QStringLiteral("id"), id}},
            ParameterBuilder().given(QStringLiteral("trim_user"), trimUser).build(), std::nullopt,
            forward(std::move(success)), std::move(failure));
}

// Takes the id of the status that was retweeted or its retweet just as given; nothing is looked up
// first.
void TwitterClient::unretweetStatus(const QString& id, std::optional<bool> trimUser, Success success, Failure failure) {
    perform(Endpoints::kUnretweet, {{QStringLiteral("id"), id}},
            ParameterBuilder().given(QStringLiteral("trim_user"), trimUser).build(), std::nullopt,
            forward(std::move(success)), std::move(failure));
}

} // namespace nuvra::api
