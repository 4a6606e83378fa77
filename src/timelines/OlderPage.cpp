#include "timelines/OlderPage.h"

#include <iterator>

namespace nuvra::timelines {

void appendOlderPage(std::vector<model::Status>& statuses, std::vector<model::Status> page, TimelineListView* view) {
    statuses.insert(statuses.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    if (view)
        view->reload(false);
}

} // namespace nuvra::timelines
