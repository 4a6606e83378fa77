#pragma once

#include <memory>

namespace nuvra::timelines {

// Lets a view be referred to weakly by its data source without shared ownership: the view owns
// an anchor, data sources keep weak references to it and find nothing once the view is gone.
// Main thread only.
template <class View>
class ViewAnchor {
public:
    explicit ViewAnchor(View* view) : anchor_(std::make_shared<View*>(view)) {}
    ViewAnchor(const ViewAnchor&) = delete;
    ViewAnchor& operator=(const ViewAnchor&) = delete;
    std::weak_ptr<View*> weak() const { return anchor_; }

private:
    std::shared_ptr<View*> anchor_;
};

template <class View>
class ViewRef {
public:
    ViewRef() = default;
    ViewRef(View* view) : ref_(view ? view->anchor() : std::weak_ptr<View*>()) {}
    // The view, or nullptr once it has gone.
    View* get() const {
        const auto anchor = ref_.lock();
        return anchor ? *anchor : nullptr;
    }
    View* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<View*> ref_;
};

} // namespace nuvra::timelines
