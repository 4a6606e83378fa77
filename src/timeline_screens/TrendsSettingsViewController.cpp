#include "timeline_screens/TrendsSettingsViewController.h"
#include "api/InContext.h"

#include "api/TwitterClient.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "settings/Default.h"
#include "kit/NavigationItem.h"
#include "kit/NavigationStack.h"
#include "status/SimpleTableViewCell.h"
#include "timelines/TimelineAccount.h"
#include "timeline_screens/SearchNotifications.h"
#include "timeline_screens/TrendReplies.h"
#include "platform/Guarded.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace nuvra::timeline_screens {

namespace {

const QString kPlainCell = QStringLiteral("SimpleTableViewCell");
const QString kDisclosureCell = QStringLiteral("DisclosureCell");

kit::TableView* makeTable(QWidget* screen, kit::TableViewDataSource* source, kit::TableViewDelegate* delegate) {
    auto* table = new kit::TableView(screen);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    table->registerCell(kPlainCell, [] { return new status::SimpleTableViewCell(); });
    table->registerCell(kDisclosureCell, [] {
        return new status::SimpleTableViewCell(status::SimpleTableViewCell::Style::value1, kDisclosureCell);
    });
    table->setDataSource(source);
    table->setDelegate(delegate);
    // The screen's focus is its list's, so the keys pick a place as soon as it shows.
    screen->setFocusProxy(table);
    return table;
}

kit::NavigationStack* stackOf(QWidget* screen) {
    for (QWidget* widget = screen->parentWidget(); widget; widget = widget->parentWidget())
        if (auto* stack = qobject_cast<kit::NavigationStack*>(widget))
            return stack;
    return nullptr;
}

} // namespace

void TrendsSettingsViewController::choose(const settings::Location& location, const std::function<void()>& dismiss) {
    settings::Default::kTrendsLocation.set(location);
    platform::NotificationCenter::defaultCenter().post(QString(kTrendsLocationUpdatedNotification));
    if (dismiss)
        dismiss();
}

TrendsSettingsViewController::TrendsSettingsViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent), account_(account), tableView_(nullptr) {
    platform::assertMainThread("TrendsSettingsViewController");
    tableView_ = makeTable(this, this, this);
    setObjectName(QStringLiteral("TrendsSettingsViewController"));
    tableView_->setAccessibleName(tr("Trends location"));
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(tr("Trends location"));
    auto* done = new QToolButton;
    done->setObjectName(QStringLiteral("doneButton"));
    done->setText(tr("Done"));
    done->setAutoRaise(true);
    connect(done, &QToolButton::clicked, this, [this] {
        if (dismiss)
            dismiss();
    });
    item->setLeftItems({done});
    fetchLocations();
    registerForThemeChanges();
}

TrendsSettingsViewController::~TrendsSettingsViewController() {
    delete tableView_;
    tableView_ = nullptr;
}

void TrendsSettingsViewController::fetchLocations() {
    state_ = State::loading;
    tableView_->reloadData();
    timelines::TimelineAccount::of(account_).clientOrUnavailable()->fetchTrendLocations(
        platform::guarded(this,
                          [this](const api::JSON& reply, const api::HTTPResponse&) {
                              TrendPlaces places = trendPlaces(reply);
                              subLocations_ = std::move(places.subLocations);
                              locations_ = std::move(places.locations);
                              state_ = State::loaded;
                              tableView_->reloadData();
                          }),
        api::inContext(this, [this](const api::RequestError& error) {
            qCInfo(lcTimelines) << "trends places could not be loaded:" << error.description();
            state_ = State::failed;
            tableView_->reloadData();
        }));
}

int TrendsSettingsViewController::numberOfRows(const kit::TableView&, int) const {
    // With no places, one row says why.
    return locations_.isEmpty() ? 1 : int(locations_.size());
}

QString TrendsSettingsViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    if (locations_.isEmpty())
        return QStringLiteral("state-%1").arg(int(state_));
    return QString::number(locations_.at(path.row).woeId);
}

kit::TableViewCell* TrendsSettingsViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    if (locations_.isEmpty()) {
        auto* cell = static_cast<status::SimpleTableViewCell*>(table.dequeueReusableCell(kPlainCell));
        switch (state_) {
        case State::loading: cell->textLabel()->setText(tr("Loading places…")); break;
        case State::failed: cell->textLabel()->setText(tr("Places could not be loaded. Choose to try again.")); break;
        case State::loaded: cell->textLabel()->setText(tr("No places")); break;
        }
        cell->setEnabled(state_ == State::failed);
        return cell;
    }
    const settings::Location& location = locations_.at(path.row);
    const bool hasTowns = subLocations_.contains(location.woeId);
    auto* cell =
        static_cast<status::SimpleTableViewCell*>(table.dequeueReusableCell(hasTowns ? kDisclosureCell : kPlainCell));
    cell->setEnabled(true);
    cell->textLabel()->setText(location.name);
    if (hasTowns)
        cell->detailTextLabel()->setText(QStringLiteral("›"));
    return cell;
}

void TrendsSettingsViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    table.selectRow(std::nullopt);
    if (locations_.isEmpty()) {
        if (state_ == State::failed)
            fetchLocations();
        return;
    }
    const settings::Location location = locations_.value(path.row);
    if (const auto towns = subLocations_.constFind(location.woeId); towns != subLocations_.constEnd()) {
        kit::NavigationStack* stack = stackOf(this);
        if (!stack)
            return;
        auto* next = new TrendsSublocationViewController(location, *towns);
        next->dismiss = dismiss;
        stack->push(next);
        return;
    }
    choose(location, dismiss);
}

void TrendsSettingsViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(tableView_, theme.secondaryBackground(), tint);
    // The picker's own stack takes the bar colours of its first level.
    if (kit::NavigationStack* stack = stackOf(this))
        stack->setBarColors(theme.toolbarBackground(), theme.toolbarForeground(), theme.toolbarSeparator());
}

// ---- second level ------------------------------------------------------------------------------------

TrendsSublocationViewController::TrendsSublocationViewController(const settings::Location& location,
                                                                 const QList<settings::Location>& sublocations,
                                                                 QWidget* parent)
    : QWidget(parent), location_(location), sublocations_(QList<settings::Location>{location} + sublocations) {
    setObjectName(QStringLiteral("TrendsSublocationViewController"));
    tableView_ = makeTable(this, this, this);
    tableView_->setAccessibleName(location.name);
    kit::NavigationItem::of(this)->setTitle(location.name);
    registerForThemeChanges();
}

TrendsSublocationViewController::~TrendsSublocationViewController() {
    delete tableView_;
    tableView_ = nullptr;
}

int TrendsSublocationViewController::numberOfRows(const kit::TableView&, int) const {
    return int(sublocations_.size());
}

kit::TableViewCell* TrendsSublocationViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    auto* cell = static_cast<status::SimpleTableViewCell*>(table.dequeueReusableCell(kPlainCell));
    cell->textLabel()->setText(sublocations_.at(path.row).name);
    return cell;
}

void TrendsSublocationViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    table.selectRow(std::nullopt);
    if (path.row < sublocations_.size())
        TrendsSettingsViewController::choose(sublocations_.at(path.row), dismiss);
}

void TrendsSublocationViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(tableView_, theme.secondaryBackground(), tint);
}

} // namespace nuvra::timeline_screens
