#pragma once

#include "model/User.h"
#include "timelines/ViewRef.h"

#include <QString>

#include <memory>

namespace nuvra::timelines {

// What a user-list data source asks of the table that shows it (main thread).
class UserListDisplay {
public:
    UserListDisplay() : anchor_(this) {}
    virtual ~UserListDisplay() = default;

    // Reload the rows and the empty state.
    virtual void reload() = 0;
    // A load or a next page failed; message says why, for the error state (the rows stay).
    virtual void loadFailed(const QString& message) { (void)message; }

    std::weak_ptr<UserListDisplay*> anchor() const { return anchor_.weak(); }

private:
    ViewAnchor<UserListDisplay> anchor_;
};

using UserListDisplayRef = ViewRef<UserListDisplay>;

// The data source of a user table. The table calls load() once when it appears and loadMore()
// when it builds the last row while hasMore() holds. Main thread.
class UserListController {
public:
    virtual ~UserListController() = default;
    virtual QString title() const = 0;
    virtual int count() const = 0;
    virtual model::User userAt(int index) const = 0;
    virtual void load() = 0;
    virtual bool hasMore() const = 0;
    virtual void loadMore() = 0;
};

} // namespace nuvra::timelines
