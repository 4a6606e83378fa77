#pragma once

#include "app/ResponderTheme.h"
#include "kit/SegmentedControl.h"
#include "model/Account.h"
#include "model/User.h"
#include "status/RowRoutes.h"
#include "users/UserMediaTimelineView.h"
#include "users/UserTimelineView.h"
#include "users/UserTweetsLoader.h"

#include <QWidget>

#include <memory>

namespace nuvra::users {

// One user's own timeline in three tabs under a segmented control, "Tweets", "Tweets & Replies"
// and "Media", all fed by one loader that pages the timeline in memory. A tab is made once and
// kept, so going back to it finds its rows and place as they were. Main thread only.
class UserTweetsView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    enum Tab { tweets, tweetsAndReplies, media, tabCount };

    UserTweetsView(const model::Account& account, const model::User& user, QWidget* parent = nullptr);

    // Given to every tab.
    void setRoutes(status::RowRoutes* routes);
    status::RowRoutes* routes() const { return tweets_->routes(); }

    const std::shared_ptr<UserTweetsLoader>& loader() const { return loader_; }
    kit::SegmentedControl* tabs() const { return tabs_; }
    UserTimelineView* tweetsTab() const { return tweets_; }
    UserTimelineView* repliesTab() const { return replies_; }
    UserMediaTimelineView* mediaTab() const { return media_; }
    QWidget* currentView() const;
    void showTab(int index);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<UserTweetsLoader> loader_;
    QWidget* toolbar_;
    kit::SegmentedControl* tabs_;
    UserTimelineView* tweets_;
    UserTimelineView* replies_;
    UserMediaTimelineView* media_;
};

} // namespace nuvra::users
