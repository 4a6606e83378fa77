/*
 * Builds three tabs over one loader and shows one at a time beneath a toolbar with the segmented
 * control. Pages reach the tabs from the loader without passing through this view, which looks
 * after the choice of tab, the title, the layout and the colours. A change on the control and a
 * direct call both end in showTab, which keeps the control and the shown tab in step.
 */
#include "users/UserTweetsView.h"

#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "timelines/TimelineAccount.h"
#include "users/UserTweetsController.h"

#include <QHBoxLayout>
#include <QResizeEvent>

namespace nuvra::users {

UserTweetsView::UserTweetsView(const model::Account& account, const model::User& user, QWidget* parent)
    : QWidget(parent),
      loader_(UserTweetsLoader::create(timelines::TimelineAccount::of(account), user.id())),
      toolbar_(new QWidget(this)),
      tabs_(new kit::SegmentedControl({tr("Tweets"), tr("Tweets & Replies"), tr("Media")}, toolbar_)) {
    setObjectName(QStringLiteral("UserTweetsView"));
    const auto tab = [&](UserTweetsController::Kind kind) {
        auto* view = new UserTimelineView(
            account,
            [&](timelines::TimelineListView* list) { return UserTweetsController::create(loader_, kind, list); },
            tr("No tweets"), this);
        view->hide();
        return view;
    };
    // Made in the order the loader then tells them of each page: tweets, replies, media.
    tweets_ = tab(UserTweetsController::Kind::tweets);
    replies_ = tab(UserTweetsController::Kind::tweetsAndReplies);
    media_ = new UserMediaTimelineView(loader_, this);
    media_->hide();

    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(QLatin1Char('@') + user.screenName());
    item->setBackTitle(QString());
    setAccessibleName(QLatin1Char('@') + user.screenName());

    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->addStretch();
    bar->addWidget(tabs_);
    bar->addStretch();
    // A plain child widget paints no background of its own without this, and the toolbar colour
    // set in onThemeChange would not show.
    toolbar_->setAutoFillBackground(true);
    tabs_->setSegmentWidthsFollowContent(true);
    tabs_->setAccessibleName(tr("Tweets, replies or media"));
    tabs_->setCurrentIndex(tweets);
    // Connected after the first index is set, so that setting does not reach showTab; the call
    // below shows the first tab.
    connect(tabs_, &kit::SegmentedControl::currentIndexChanged, this, &UserTweetsView::showTab);
    showTab(tweets);
    registerForThemeChanges();
}

void UserTweetsView::setRoutes(status::RowRoutes* routes) {
    tweets_->setRoutes(routes);
    replies_->setRoutes(routes);
    media_->setRoutes(routes);
}

QWidget* UserTweetsView::currentView() const {
    // isHidden tells whether a tab itself was hidden; isVisible would be false for every tab while
    // the window is not yet shown.
    for (QWidget* view :
         {static_cast<QWidget*>(tweets_), static_cast<QWidget*>(replies_), static_cast<QWidget*>(media_)})
        if (!view->isHidden())
            return view;
    return nullptr;
}

void UserTweetsView::showTab(int index) {
    // In the order of the Tab enum, whose values index this array.
    QWidget* views[] = {tweets_, replies_, media_};
    if (index < 0 || index >= tabCount)
        return;
    // If the change signal calls back into showTab, the nested call finds the indexes equal and
    // goes no deeper.
    if (tabs_->currentIndex() != index)
        tabs_->setCurrentIndex(index);
    for (int i = 0; i < tabCount; ++i)
        if (i != index)
            views[i]->hide();
    views[index]->show();
}

void UserTweetsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int barHeight = toolbar_->sizeHint().height();
    toolbar_->setGeometry(0, 0, width(), barHeight);
    // With a bar of 40, a height of 600 leaves 560 for the tabs, and a height of 30 leaves 0
    // instead of -10. Hidden tabs get the same place, so switching needs no new layout.
    const QRect below(0, barHeight, width(), std::max(0, height() - barHeight));
    tweets_->setGeometry(below);
    replies_->setGeometry(below);
    media_->setGeometry(below);
}

void UserTweetsView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.secondaryBackground(), tint);
    kit::setPaletteColors(toolbar_, {{QPalette::Window, theme.toolbarBackground()}});
}

} // namespace nuvra::users
