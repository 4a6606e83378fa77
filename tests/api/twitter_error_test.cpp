/*
 * Checks how TwitterError and its ErrorKind are turned into text and how they keep their data.
 * Factory functions build the kinds, some with a payload such as a status and headers. The kind's
 * description() prints its name and payload, and the error's description() puts that in brackets
 * before the message.
 */
#include "api/TwitterError.h"

#include <gtest/gtest.h>

using namespace nuvra::api;

namespace {

using ErrorKind = TwitterError::ErrorKind;

TEST(TwitterError, KindDescriptions) {
    struct Case {
        ErrorKind kind;
        QString description;
    };
    // An absent message prints as nothing after "errorMessage: ", and an empty header list prints
    // as "[:]". The "%1" in the last message must come through unchanged; chained QString::arg()
    // calls could take it for a placeholder.
    const Case cases[] = {
        {ErrorKind::responseError(34), QStringLiteral("responseError(code: 34)")},
        {ErrorKind::mediaUploadFailed(), QStringLiteral("mediaUploadFailed")},
        {ErrorKind::badOAuthResponse(), QStringLiteral("badOAuthResponse")},
        {ErrorKind::malformedResponse(), QStringLiteral("malformedResponse")},
        {ErrorKind::jsonParseError(), QStringLiteral("jsonParseError")},
        {ErrorKind::invalidMediaUrl(), QStringLiteral("invalidMediaUrl")},
        {ErrorKind::invalidJSONResponse(), QStringLiteral("invalidJSONResponse")},
        {ErrorKind::invalidAppOnlyBearerToken(), QStringLiteral("invalidAppOnlyBearerToken")},
        {ErrorKind::urlResponseError(404, {}, 0, std::nullopt),
         QStringLiteral("urlResponseError(status: 404, headers: [:], errorCode: 0, errorMessage: )")},
        {ErrorKind::urlResponseError(401, {{"Content-Type", "application/json"}, {"x-rate-limit-remaining", "0"}}, 89,
                                     QStringLiteral("Invalid or expired token. %1")),
         QStringLiteral(
             "urlResponseError(status: 401, headers: [\"Content-Type\": \"application/json\", "
             "\"x-rate-limit-remaining\": \"0\"], errorCode: 89, errorMessage: Invalid or expired token. %1)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind.description(), c.description);
}

TEST(TwitterError, TextFormPutsTheKindBeforeTheMessage) {
    const TwitterError error(QStringLiteral("Cannot retrieve media id after INIT command"),
                             ErrorKind::mediaUploadFailed());
    EXPECT_EQ(error.description(), QStringLiteral("[mediaUploadFailed] - Cannot retrieve media id after INIT command"));
}

TEST(TwitterError, AnHttpFailureKeepsItsResponseData) {
    const TwitterError error(QStringLiteral("HTTP Status 404: Not Found, Response: <html>"),
                             ErrorKind::urlResponseError(404, {{"Server", "test"}}, 0, std::nullopt));
    EXPECT_EQ(error.kind.type(), ErrorKind::Type::urlResponseError);
    EXPECT_EQ(error.kind.status(), 404);
    EXPECT_EQ(error.kind.errorCode(), 0);
    EXPECT_FALSE(error.kind.errorMessage().has_value());
    ASSERT_EQ(error.kind.headers().size(), 1);
    // Headers are a list of name and value pairs, so they are read by position and keep the
    // spelling of their names.
    EXPECT_EQ(error.kind.headers().first().first, QByteArray("Server"));

    const TwitterError copy = error;
    EXPECT_EQ(copy, error);
    // The message is the same on both sides, so the difference has to come from the kind.
    EXPECT_NE(copy, TwitterError(error.message, ErrorKind::malformedResponse()));
}

} // namespace
