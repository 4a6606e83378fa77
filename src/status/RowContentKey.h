#pragma once

#include "model/Status.h"

#include <cstddef>

namespace nuvra::status {

// The status a row shows for `status`: for a retweet the status it retweets (followed down a chain
// of retweets), else the status itself.
model::Status statusShownInRow(const model::Status& status);

// What a status row shows of `status` apart from its liked and retweeted marks, as one number:
// two states of a status with the same number look the same in a row but for those marks (the
// author's name and picture, the texts, the date, the retweeter, the quoted status, the media).
std::size_t rowContentKey(const model::Status& status);

} // namespace nuvra::status
