#pragma once

namespace nuvra::timeline_screens {

class TimelineView;

// What a timeline screen asks for itself, answered by the navigation host of the column it sits
// in; what its rows ask goes to its routes (status::RowRoutes). Main thread.
class TimelineViewDelegate {
public:
    virtual ~TimelineViewDelegate() = default;
    // The account avatar in the screen's bar was tapped.
    virtual void didTapAvatar(TimelineView* view) = 0;
};

} // namespace nuvra::timeline_screens
