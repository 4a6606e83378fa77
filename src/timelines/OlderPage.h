#pragma once

#include "model/Status.h"
#include "timelines/TimelineListView.h"

#include <vector>

namespace nuvra::timelines {

// Puts a page of older statuses under those shown and has the view, while there is one, show them.
// Main thread.
void appendOlderPage(std::vector<model::Status>& statuses, std::vector<model::Status> page, TimelineListView* view);

} // namespace nuvra::timelines
