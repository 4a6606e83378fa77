#pragma once

#include "model/User.h"
#include "kit/AttributedText.h"

#include <optional>

namespace nuvra::status {

// A user's profile description with links: the first occurrence of "@" + screen name of each
// mention entity links to "user://" + id + "/" + screen name, of "#" + tag to "hashtag://" + tag,
// of each URL's display text to its expanded address (literal, case-sensitive searches; the
// stored positions are not used; a later link wins where ranges overlap). None when the user has
// no description.
std::optional<kit::AttributedText> attributedDescription(const model::User& user,
                                                         const kit::TextAttributes& attributes);

} // namespace nuvra::status
