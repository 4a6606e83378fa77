#pragma once

#include "store/Notifications.h"
#include "store/Results.h"
#include "timeline_screens/TimelineView.h"
#include "timeline_screens/TwitterListViewDelegate.h"

namespace nuvra::timeline_screens {

// The screen of a list column: the timeline of the list, whose more-menu adds the list's own
// actions after the column's: "Members", then "Edit" for a list the account owns, else "Follow" or
// "Unfollow". The screen keeps the list's id, not a stored list: the lists of the account are
// written again whole after a membership change, and each holder keeps its own copy. The menu reads
// the stored list each time it opens, and a rename shows in the title at once. Main thread only.
class TwitterListView : public TimelineView {
    Q_OBJECT
public:
    TwitterListView(const model::Account& account, const model::TwitterList& list, std::optional<model::Column> column,
                    bool docked, const QString& emptyText, QWidget* parent = nullptr);
    ~TwitterListView() override;

    // The list as it is stored now: the column's copy, else the account's, else any stored copy;
    // the last one seen once none is left.
    model::TwitterList list() const;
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
    void observeStoredCopies();
    void storedCopiesDidChange();

    struct WeakListDelegate;
    std::unique_ptr<WeakListDelegate> listDelegate_;
    QString listId_;
    // An unstored copy of the list as it was last seen in the store.
    model::TwitterList lastSeen_;
    store::Results storedCopies_;
    store::NotificationToken copiesToken_;
};

} // namespace nuvra::timeline_screens
