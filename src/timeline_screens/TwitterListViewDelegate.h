#pragma once

#include "model/TwitterList.h"

namespace nuvra::timeline_screens {

// Where a list column asks for the list's members and its edit form; the column's navigation host
// answers.
class TwitterListViewDelegate {
public:
    virtual ~TwitterListViewDelegate() = default;
    virtual void showMembers(const model::TwitterList& list) = 0;
    // The list's edit form, for a list the account owns.
    virtual void editList(const model::TwitterList& list) = 0;
};

} // namespace nuvra::timeline_screens
