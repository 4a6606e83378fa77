#include "timelines/FirstDeliveryPlan.h"

#include <utility>

namespace nuvra::timelines {

FirstDeliveryPlan::Step FirstDeliveryPlan::reload(const Reload& reload) {
    // A whole held for the first frame is overtaken: this reload shows what there is now.
    if (shown_ == Shown::firstRowsWithWholeHeld)
        shown_ = Shown::rows;
    if (reload.firstRowsOnly) {
        if (shown_ != Shown::firstRows && !(reload.savedPlaceIsAmongFirstRows && reload.savedPlaceIsAmongFirstRows()))
            return Step::waitForWhole;
        shown_ = Shown::firstRows;
        return Step::showRows;
    }
    // A reload that follows a change leaves the first rows' staging as it is: the whole's own
    // reload is still to come.
    if (!reload.initial || shown_ != Shown::firstRows)
        return Step::showRows;
    if (reload.firstFrameToCome && reload.firstFrameToCome()) {
        shown_ = Shown::firstRowsWithWholeHeld;
        return Step::holdWholeForFirstFrame;
    }
    shown_ = Shown::rows;
    return Step::showWholeInPlace;
}

bool FirstDeliveryPlan::takeHeldWhole() {
    if (shown_ != Shown::firstRowsWithWholeHeld)
        return false;
    shown_ = Shown::rows;
    return true;
}

bool FirstDeliveryPlan::showFirstDelivery() {
    return !std::exchange(firstDeliveryShown_, true);
}

bool FirstDeliveryPlan::takeAwaitedReload() {
    return std::exchange(awaitedReloadIsInitial_, false);
}

} // namespace nuvra::timelines
