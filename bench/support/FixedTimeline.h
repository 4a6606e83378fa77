#pragma once

// A timeline that holds the statuses it is given, for screens that draw a timeline without a store
// (screenshots). It answers load() with one reload.
#include "timelines/TimelineController.h"
#include "timelines/TimelineListView.h"

#include <vector>

namespace mediatest {

class FixedTimeline : public nuvra::timelines::TimelineController {
public:
    FixedTimeline(std::vector<nuvra::model::Status> statuses, nuvra::timelines::TimelineListView* view)
        : statuses_(std::move(statuses)), view_(view) {}
    QString title() const override { return QStringLiteral("Timeline"); }
    int count() const override { return int(statuses_.size()); }
    nuvra::model::Status statusAt(int index) const override { return statuses_[size_t(index)]; }
    void load() override { view_->reload(true); }
    void stopObserving() override {}
    void refresh() override {}
    void loadMore(std::function<void()> completion) override {
        if (completion)
            completion();
    }

private:
    std::vector<nuvra::model::Status> statuses_;
    nuvra::timelines::TimelineListView* view_;
};

} // namespace mediatest
