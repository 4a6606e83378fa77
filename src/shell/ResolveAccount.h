#pragma once

#include "model/Account.h"

#include <QString>
#include <optional>

namespace nuvra::shell {

// The stored account with that id, else the one the "currentAccount" setting names, else a null
// account. On the main thread's store handle.
model::Account resolveAccount(const std::optional<QString>& accountId);

} // namespace nuvra::shell
