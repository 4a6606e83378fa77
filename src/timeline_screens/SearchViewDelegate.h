#pragma once

#include "model/TwitterList.h"

#include <QString>

class QWidget;

namespace nuvra::model {
class Account;
}

namespace nuvra::timeline_screens {

class SearchView;
class SearchResultView;

// What the search screen asks of the navigation host of its column. Main thread.
class SearchViewDelegate {
public:
    virtual ~SearchViewDelegate() = default;
    // Show the results of the query (typed, or a chosen trend's name).
    virtual void didSearch(SearchView* view, const QString& query) = 0;
    // The user chose one of the account's saved searches.
    virtual void didSelectSavedSearch(SearchView* view, const model::TwitterSavedSearch& savedSearch) = 0;
    // The account avatar in the screen's bar was tapped.
    virtual void didTapAvatar(SearchView* view) = 0;
};

// What the results screen asks of its host: the people found for the query, as the screen of its
// People segment (made the first time the segment is chosen; the results screen takes it).
class SearchResultViewDelegate {
public:
    virtual ~SearchResultViewDelegate() = default;
    virtual QWidget* peopleView(SearchResultView* view, const model::Account& account, const QString& query) = 0;
};

} // namespace nuvra::timeline_screens
