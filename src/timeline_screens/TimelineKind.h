/*
 * Names the one source a timeline reads from, together with the data that source needs. The
 * factories fill the variant, and TimelineView::makeController picks the controller by the
 * alternative held.
 */
#pragma once

#include "api/TwitterClient.h"
#include "model/TwitterList.h"

#include <QString>
#include <variant>

namespace nuvra::timeline_screens {

// What a timeline screen shows.
struct TimelineKind {
    struct Search {
        QString query;
        api::TwitterClient::SearchResultType type = api::TwitterClient::SearchResultType::mixed;
    };
    struct List {
        model::TwitterList list;
    };
    struct SavedSearch {
        model::TwitterSavedSearch search;
    };
    struct Home {};
    struct Mentions {};
    struct Likes {};

    // A default-made kind holds the first alternative, a Search with an empty query.
    // makeController falls back to the home timeline, so a new alternative needs its own branch
    // there.
    std::variant<Search, List, SavedSearch, Home, Mentions, Likes> value;

    static TimelineKind home() { return {Home{}}; }
    static TimelineKind mentions() { return {Mentions{}}; }
    static TimelineKind likes() { return {Likes{}}; }
    static TimelineKind list(const model::TwitterList& list) { return {List{list}}; }
    static TimelineKind savedSearch(const model::TwitterSavedSearch& search) { return {SavedSearch{search}}; }
    static TimelineKind search(const QString& query, api::TwitterClient::SearchResultType type) {
        return {Search{query, type}};
    }

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
};

} // namespace nuvra::timeline_screens
