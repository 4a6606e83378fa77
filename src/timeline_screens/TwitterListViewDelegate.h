#pragma once

#include "model/TwitterList.h"

namespace nuvra::timeline_screens {

class TwitterListView;

// Where a list column asks for the list's members; the column's navigation host answers.
class TwitterListViewDelegate {
public:
    virtual ~TwitterListViewDelegate() = default;
    virtual void showMembers(TwitterListView* view, const model::TwitterList& list) = 0;
};

} // namespace nuvra::timeline_screens
