#pragma once

#include "timeline_screens/TimelineView.h"
#include "timeline_screens/TwitterListViewDelegate.h"

namespace nuvra::timeline_screens {

// The screen of a list column: the timeline of the list, whose more-menu adds the list's own
// actions after the column's: "Members", then "Edit" for a list the account owns, else "Follow" or
// "Unfollow". The menu reads the stored list each time it opens, so it follows every change of the
// list. Main thread only.
class TwitterListView : public TimelineView {
    Q_OBJECT
public:
    TwitterListView(const model::Account& account, const model::TwitterList& list, std::optional<model::Column> column,
                    bool docked, const QString& emptyText, QWidget* parent = nullptr);
    ~TwitterListView() override;

    const model::TwitterList& list() const { return list_; }
    TwitterListViewDelegate* listDelegate() const;
    // Held weakly when the delegate is a QObject.
    void setListDelegate(TwitterListViewDelegate* delegate);

    QList<QAction*> moreMenuActions(QMenu* menu) override;

    // Follows (true) or unfollows the list: on success the shown list and every stored copy of it
    // take the new state; a failure is only logged.
    void setFollowing(bool following);
    // Asks the list delegate for the list's edit form.
    void showEditScreen();

private:
    struct WeakListDelegate;
    std::unique_ptr<WeakListDelegate> listDelegate_;
    model::TwitterList list_;
};

} // namespace nuvra::timeline_screens
