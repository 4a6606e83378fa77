#pragma once

#include "api/RequestError.h"

#include <QString>

namespace nuvra::api {

// Whether the service refused the request's own access token: HTTP 401 with the service's error
// 89 (the token is invalid or expired: revoked) or 32 (the request could not be authenticated).
bool endsSession(const RequestError& error);

// Posted on the main thread when the service ended an account's session: its client's token was
// refused (endsSession), and so were the account's credentials when asked again. From then on that client sends nothing and fails every
// request at once with a refusal, so the account's updaters no longer reach the service; the
// account's next tokens (a new sign-in) get a new client. userInfo: {sessionAccountIdKey: id}.
inline const QString kAccountSessionDidEndNotification = QStringLiteral("nuvra.account-session-did-end");
inline const QString kSessionAccountIdKey = QStringLiteral("accountId");

} // namespace nuvra::api
