#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace nuvra::timelines {

// The largest page body read for its title; the rest is not downloaded.
constexpr qint64 kMaxPageBytes = 1024 * 1024;

// A running page fetch. cancel() stops it: its completion does not run. Cancelling a fetch that has
// ended does nothing. Main thread.
class PageFetch {
public:
    PageFetch() = default;
    void cancel() const;
    bool isCancelled() const;

private:
    friend PageFetch fetchPageTitle(const QUrl&, std::function<void(const std::optional<QString>&)>);
    struct State;
    std::shared_ptr<State> state_;
};

// Fetches a page with one plain GET (https anywhere, plain http only to this machine, 60-second
// time-out, at most maxPageBytes read; a redirect keeps to the same rules and never leaves https for
// http) and hands the completion the page's title: absent when the address is refused, the page
// failed, or it is not UTF-8 or has no title. Loads nothing the page refers to. The completion runs
// on the main thread, later, when the fetch has ended in any way but a cancellation.
PageFetch fetchPageTitle(const QUrl& url, std::function<void(const std::optional<QString>& title)> completion);

} // namespace nuvra::timelines
