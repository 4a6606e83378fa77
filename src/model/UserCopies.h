#pragma once

#include "model/User.h"

namespace nuvra::store {
class Realm;
}

namespace nuvra::model {

// Writes the profile `fresh` shows (name, screen name, picture, banner, description with its
// entities, place, link, verified, protected) onto every stored copy of the same user, whoever
// holds it, that shows another: every row of the user then shows the profile as the service last
// gave it. Copies that show it already are left alone. Inside a write.
void refreshStoredCopies(store::Realm& realm, const User& fresh);

} // namespace nuvra::model
