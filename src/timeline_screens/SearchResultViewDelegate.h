#pragma once

#include <QString>

class QWidget;

namespace nuvra::model {
class Account;
}

namespace nuvra::timeline_screens {

// What the results screen asks of its host: the people found for the query, as the screen of its
// People segment (made the first time the segment is chosen; the results screen takes it).
class SearchResultViewDelegate {
public:
    virtual ~SearchResultViewDelegate() = default;
    virtual QWidget* peopleView(const model::Account& account, const QString& query) = 0;
};

} // namespace nuvra::timeline_screens
