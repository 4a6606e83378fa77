/*
 * Builds a search results screen around a segment bar and a content area that shows one child at a
 * time. A segment change goes through selectSegment, which gets the child from its accessor, made
 * there if need be, and hands it to showChild to swap into the content layout. Routes are stored
 * as well as passed on, because a timeline made later takes them from the stored copies. Adding
 * the query as a column writes to the store, tells the rest of the app through a notification and
 * then removes the button that offered it.
 */
#include "timeline_screens/SearchResultView.h"

#include "app/ColumnNotifications.h"
#include "model/Column.h"
#include "model/Announcements.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "store/Realm.h"
#include "timeline_screens/TimelineView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QUuid>
#include <QVBoxLayout>

namespace nuvra::timeline_screens {

namespace {
// Must agree with the type id of the columns that addAsColumn makes through ofSavedSearch, or
// hasSavedSearchColumn would not recognise them.
constexpr qint64 kSavedSearchColumnType = 6;
} // namespace

SearchResultView::SearchResultView(const model::Account& account, const QString& query, QWidget* parent)
    : QWidget(parent),
      account_(account),
      query_(query),
      toolbar_(new QWidget(this)),
      filters_(new kit::SegmentedControl({tr("Recent"), tr("Popular"), tr("People")}, toolbar_)),
      content_(new QWidget(this)) {
    platform::assertMainThread("SearchResultView");
    setObjectName(QStringLiteral("SearchResultView"));
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(query_);
    // The check is made once, here, so a null moreButton_ is a normal state that the other methods
    // have to allow for.
    if (!hasSavedSearchColumn(account_, query_)) {
        moreButton_ = new QToolButton;
        moreButton_->setObjectName(QStringLiteral("moreButton"));
        moreButton_->setAutoRaise(true);
        moreButton_->setAccessibleName(tr("More"));
        connect(moreButton_, &QToolButton::clicked, this, [this] { showMoreMenu(moreButton_); });
        item->setRightItems({moreButton_});
    }

    toolbar_->setObjectName(QStringLiteral("searchResultToolbar"));
    toolbar_->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(10, 6, 10, 6);
    bar->addStretch();
    bar->addWidget(filters_);
    bar->addStretch();
    filters_->setSegmentWidthsFollowContent(true);
    filters_->setCurrentIndex(recent);
    filters_->setAccessibleName(tr("Results"));
    // Connected after the starting index is set: selectSegment ends in showChild, which uses the
    // layout of content_, and that layout is not made until further down.
    connect(filters_, &kit::SegmentedControl::currentIndexChanged, this, &SearchResultView::selectSegment);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(content_, 1);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // The first child is shown directly, since setting the index above reached no slot. It needs
    // contentLayout to be in place.
    showChild(recentViewController());
    registerForThemeChanges();
}

// A null account or one whose stored row is gone counts as having no such column. The query is
// compared whole apart from letter case: "Qt Widgets" matches "qt widgets" but not "qt".
bool SearchResultView::hasSavedSearchColumn(const model::Account& account, const QString& query) {
    if (account.isNull() || !account.object().isValid())
        return false;
    for (const model::Column& column : account.columns()) {
        if (column.typeId() != kSavedSearchColumnType)
            continue;
        const model::TwitterSavedSearch search = column.twitterSavedSearch();
        if (!search.isNull() && search.query().compare(query, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SearchResultView::setRoutes(status::RowRoutes* routes) {
    routes_.set(routes);
    for (TimelineView* view : {recent_, popular_})
        if (view)
            view->setRoutes(routes);
}

void SearchResultView::setScreenRoutes(status::ScreenRoutes* routes) {
    screenRoutes_.set(routes);
    for (TimelineView* view : {recent_, popular_})
        if (view)
            view->setScreenRoutes(routes);
}

// A type other than popular gives the recent timeline. The view is a child of content_ from the
// start but in no layout yet, so it is kept hidden until showChild places it.
TimelineView* SearchResultView::makeTimeline(int type) {
    const auto resultType =
        type == popular ? api::TwitterClient::SearchResultType::popular : api::TwitterClient::SearchResultType::recent;
    auto* view = new TimelineView(account_, TimelineKind::search(query_, resultType), std::nullopt, true,
                                  tr("No tweets"), content_);
    view->setObjectName(type == popular ? QStringLiteral("popularResults") : QStringLiteral("recentResults"));
    view->hide();
    view->setRoutes(routes_.get());
    view->setScreenRoutes(screenRoutes_.get());
    return view;
}

TimelineView* SearchResultView::recentViewController() {
    if (!recent_)
        recent_ = makeTimeline(recent);
    return recent_;
}

TimelineView* SearchResultView::popularViewController() {
    if (!popular_)
        popular_ = makeTimeline(popular);
    return popular_;
}

// A missing delegate or a null answer is not remembered, so the next choice of the segment asks
// again. The same happens if the view is destroyed elsewhere, as the QPointer then reads null. A
// view that is given gets content_ as its parent and so is deleted along with this screen.
QWidget* SearchResultView::peopleViewController() {
    if (!people_) {
        SearchResultViewDelegate* d = delegate();
        if (!d)
            return nullptr;
        people_ = d->peopleView(account_, query_);
        if (people_) {
            people_->setParent(content_);
            people_->hide();
        }
    }
    return people_;
}

void SearchResultView::selectSegment(int index) {
    switch (index) {
    case recent: showChild(recentViewController()); return;
    case popular: showChild(popularViewController()); return;
    case people:
        if (QWidget* view = peopleViewController())
            showChild(view);
        return;
    default: return;
    }
}

// Null and the child already on show are both ignored, so repeated calls do no layout work.
void SearchResultView::showChild(QWidget* controller) {
    if (!controller || controller == currentViewController_)
        return;
    if (currentViewController_) {
        // Taking a widget out of a layout neither deletes it nor changes its parent. The old child
        // therefore has to be hidden by hand, and it keeps its results for the next time.
        content_->layout()->removeWidget(currentViewController_);
        currentViewController_->hide();
    }
    currentViewController_ = controller;
    content_->layout()->addWidget(controller);
    controller->show();
}

// The menu deletes itself on closing, so the returned pointer must not be kept beyond that. popup
// returns at once, and the chosen action arrives later through its signal.
QMenu* SearchResultView::showMoreMenu(QWidget* sender) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("moreMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setPalette(menuPalette_);
    QAction* add = menu->addAction(tr("Add as Column"));
    connect(add, &QAction::triggered, this, &SearchResultView::addAsColumn);
    menu->addSeparator();
    menu->addAction(tr("Cancel"));
    // The menu opens at the sender's lower left corner, or at the middle of this screen's top edge
    // when there is no sender.
    const QPoint at = sender ? sender->mapToGlobal(QPoint(0, sender->height())) : mapToGlobal(QPoint(width() / 2, 0));
    menu->popup(at);
    return menu;
}

// Does nothing without a store or when the account's row is gone. It does not look for an existing
// column of the query itself: the constructor's check, and the removal of the button below, keep
// the offer from being made twice.
void SearchResultView::addAsColumn() {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm || !account_.object().isValid())
        return;
    // The search and the column that holds it are made in the same write. On an error the method
    // leaves before the notification and the button's removal, so the user can try again.
    const store::MaybeError error = realm->safeWrite([&] {
        model::TwitterSavedSearch search = model::TwitterSavedSearch::make();
        // A local id of its own keeps this column (and its column window) apart from every other
        // saved search, the service's and other local ones alike.
        search.setId(QStringLiteral("local-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        search.setQuery(query_);
        search.setName(query_);
        account_.columns().append(model::Column::make(model::ColumnType::ofSavedSearch(search)));
    });
    if (error) {
        qCWarning(lcTimelines) << "the search could not be added as a column:" << error->message;
        return;
    }
    // Posted after the write has succeeded, so an observer that reads the account's columns finds
    // the new one. The account's id tells it which account to look at.
    platform::NotificationCenter::defaultCenter().post(QString(app::kColumnsUpdatedNotification), this,
                                                       {{QString(app::kAddedColumnAccountKey), account_.id()}});
    model::Announcements::postSuccess(tr("Column added"));
    kit::NavigationItem::of(this)->setRightItems({});
    if (QToolButton* button = moreButton_) {
        // Cleared before deleteLater because the button lives on until the event loop runs again;
        // onThemeChange and moreButton() see it as gone from here on.
        moreButton_ = nullptr;
        button->deleteLater();
    }
}

void SearchResultView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.mainBackground());
    setPalette(palette);
    QPalette bar = toolbar_->palette();
    bar.setColor(QPalette::Window, theme.toolbarBackground());
    toolbar_->setPalette(bar);
    QPalette segments = filters_->palette();
    segments.setColor(QPalette::Button, theme.secondaryBackground());
    segments.setColor(QPalette::ButtonText, theme.primaryTextColor());
    segments.setColor(QPalette::Highlight, tint);
    segments.setColor(QPalette::HighlightedText, Qt::white);
    segments.setColor(QPalette::Mid, theme.toolbarSeparator());
    filters_->setPalette(segments);
    // Kept for later, since a menu is made when it is asked for and takes its palette from here.
    menuPalette_ = theme.menuPalette(tint);
    // The icon is drawn in the text colour, so it has to be made again when the theme changes.
    // This is also where the button first gets its icon.
    if (moreButton_)
        moreButton_->setIcon(kit::Icons::icon(QStringLiteral("ellipsis"), theme.primaryTextColor()));
}

} // namespace nuvra::timeline_screens
