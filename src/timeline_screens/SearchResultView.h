#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "status/RowRoutes.h"
#include "status/ScreenRoutes.h"
#include "status/WeakDelegate.h"
#include "kit/SegmentedControl.h"
#include "timeline_screens/SearchResultViewDelegate.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace nuvra::timeline_screens {

class TimelineView;

// The results of one query in three segments: "Recent" and "Popular" statuses (timelines of the
// search with those result types) and "People" (the host's people list for the query). Each child
// is made the first time its segment is chosen and then kept, with its loaded results. The more
// button offers "Add as Column", which adds the query as a saved-search column of the account; it is
// absent when the account already has a saved-search column of the query (letter case aside).
// Main thread only.
class SearchResultView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    enum Segment { recent = 0, popular = 1, people = 2 };

    SearchResultView(const model::Account& account, const QString& query, QWidget* parent = nullptr);

    // Handed to both status timelines (now and when they are made).
    void setRoutes(status::RowRoutes* routes);
    void setScreenRoutes(status::ScreenRoutes* routes);
    // Gives the People segment its list; held weakly when a QObject.
    void setDelegate(SearchResultViewDelegate* delegate) { delegate_.set(delegate); }
    SearchResultViewDelegate* delegate() const { return delegate_.get(); }
    status::RowRoutes* routes() const { return routes_.get(); }
    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }

    const model::Account& account() const { return account_; }
    const QString& query() const { return query_; }
    kit::SegmentedControl* filters() const { return filters_; }
    QToolButton* moreButton() const { return moreButton_; }
    QWidget* currentViewController() const { return currentViewController_; }

    TimelineView* recentViewController();
    TimelineView* popularViewController();
    // Null when the delegate gives none.
    QWidget* peopleViewController();

    QMenu* showMoreMenu(QWidget* sender);
    void addAsColumn();
    void selectSegment(int index);
    void showChild(QWidget* controller);

    // Whether the account has a saved-search column of the query, letter case aside.
    static bool hasSavedSearchColumn(const model::Account& account, const QString& query);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    TimelineView* makeTimeline(int type);

    model::Account account_;
    QString query_;
    status::WeakDelegate<status::RowRoutes> routes_;
    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    status::WeakDelegate<SearchResultViewDelegate> delegate_;
    QWidget* toolbar_;
    kit::SegmentedControl* filters_;
    QWidget* content_;
    QPointer<QToolButton> moreButton_;
    QPointer<QWidget> currentViewController_;
    TimelineView* recent_ = nullptr;
    TimelineView* popular_ = nullptr;
    QPointer<QWidget> people_;
    QPalette menuPalette_;
};

} // namespace nuvra::timeline_screens
