#pragma once

// Internal to the JSON parse: the parser's buffers for the pages of statuses.

#include <simdjson.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace nuvra::api {

// A parser and a document with room for the largest text parsed with them so far.
struct ParseBuffers {
    simdjson::dom::parser parser;
    simdjson::dom::document document;
};

// Parsing a page needs buffers of about fifteen times its text: too much for every pool thread to
// keep for the rest of its life, too much to allocate and fault in anew for every page of a refresh
// (a page took four times as long). The shelf lends them out and keeps what comes back while pages
// keep coming, a few sets at most and none past `kLargestKeptText`; once no page has been parsed for
// `kQuietWhile` it gives them all back to the heap.
class ParseBufferShelf {
public:
    static constexpr std::chrono::milliseconds kQuietWhile{2000};
    static constexpr std::size_t kMostKept = 4;
    static constexpr std::size_t kLargestKeptText = 4 * 1024 * 1024;

    // The one every thread shares; it lasts as long as the process.
    static ParseBufferShelf& shared();

    std::unique_ptr<ParseBuffers> take();
    void giveBack(std::unique_ptr<ParseBuffers> buffers);
    std::size_t keptSets();

private:
    ParseBufferShelf() = default;
    void releaseWhenQuiet();

    std::mutex mutex_;
    std::vector<std::unique_ptr<ParseBuffers>> kept_;
    std::chrono::steady_clock::time_point lastReturn_;
    bool releaserRunning_ = false;
};

} // namespace nuvra::api
