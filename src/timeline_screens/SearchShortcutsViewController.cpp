/*
 * Lists an account's saved searches in section 0 and trends in section 1. loadTrends picks the
 * place to ask about, and its paths meet in fetchTrends, which stores the names, sets the state
 * and reloads the table. Trends are kept in two lists, local and global, and shownTrends prefers
 * the local one, so replies may arrive in either order. When there are no names to show,
 * trendsState_ decides the text of the single row in their place and whether choosing it starts
 * another load. Waiting for a device position is tracked by a flag that the position signals
 * clear.
 */
#include "timeline_screens/SearchShortcutsViewController.h"
#include "api/InContext.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "settings/Default.h"
#include "status/SimpleTableViewCell.h"
#include "store/Realm.h"
#include "timelines/TimelineAccount.h"
#include "timeline_screens/SearchNotifications.h"
#include "timeline_screens/TrendReplies.h"
#include "platform/Guarded.h"

#include <QGeoPositionInfoSource>
#include <QLabel>
#include <QVBoxLayout>

namespace nuvra::timeline_screens {

namespace {

constexpr int kHeaderHeight = 36;
// How long a position request may take before the worldwide trends are shown instead.
constexpr int kPositionTimeoutMs = 10000;
const QString kCellIdentifier = QStringLiteral("SimpleTableViewCell");

// The static is built on first use and returned by reference, which lets setPositionSourceFactory
// replace it by assignment.
SearchShortcutsViewController::PositionSourceFactory& positionSourceFactory() {
    static SearchShortcutsViewController::PositionSourceFactory factory = [](QObject* parent) {
        return QGeoPositionInfoSource::createDefaultSource(parent);
    };
    return factory;
}

} // namespace

// An empty function puts the default back. The constructor calls the factory once, so a change
// affects screens made afterwards and not those already open.
void SearchShortcutsViewController::setPositionSourceFactory(PositionSourceFactory factory) {
    positionSourceFactory() = factory ? std::move(factory) : [](QObject* parent) {
        return QGeoPositionInfoSource::createDefaultSource(parent);
    };
}

SearchShortcutsViewController::SearchShortcutsViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      client_(timelines::TimelineAccount::of(account).clientOrUnavailable()),
      tableView_(new kit::TableView(this)) {
    platform::assertMainThread("SearchShortcutsViewController");
    setObjectName(QStringLiteral("SearchShortcutsViewController"));
    // Without a store the row stays null, and numberOfRows then gives the saved searches section
    // no rows.
    if (const store::RealmRef realm = store::Realm::openDefault())
        savedSearchesRow_ = model::AccountSavedSearches::getOrCreate(*realm, account_.id());
    // May be null. In that case no signals are connected and loadTrends goes on to the worldwide
    // trends, unless a place is stored.
    positionSource_ = positionSourceFactory()(this);
    if (positionSource_) {
        // The flag lets one update through for each wait. A source may report positions again, and
        // without the flag each report would start another pair of requests.
        connect(positionSource_, &QGeoPositionInfoSource::positionUpdated, this, [this] {
            if (!waitingForPosition_)
                return;
            waitingForPosition_ = false;
            loadLocalTrends();
        });
        // Refused or failed: the worldwide trends asked for meanwhile stay.
        connect(positionSource_, &QGeoPositionInfoSource::errorOccurred, this, [this] { waitingForPosition_ = false; });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tableView_);
    tableView_->setAccessibleName(tr("Saved searches and trends"));
    tableView_->registerCell(kCellIdentifier, [] { return new status::SimpleTableViewCell(); });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);

    loadTrends();
    registerForThemeChanges();
    // The token is held in a member, so the observation belongs to this screen. A notification
    // runs the same loadTrends as the start did, with the stored place read afresh.
    locationObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString(kTrendsLocationUpdatedNotification), [this](const platform::Notification&) { loadTrends(); });
}

SearchShortcutsViewController::~SearchShortcutsViewController() {
    // The table holds this object as its data source and delegate. Left to QWidget's destructor,
    // it would be deleted after those parts and the members had already been destroyed.
    delete tableView_;
    tableView_ = nullptr;
}

// Names a stored place only. Trends found through the device's position appear under the plain
// title.
QString SearchShortcutsViewController::trendsHeader() const {
    if (const std::optional<settings::Location> place = settings::Default::kTrendsLocation.get())
        return tr("Trends (%1)").arg(place->name);
    return tr("Trends");
}

// ---- trends ------------------------------------------------------------------------------------------

void SearchShortcutsViewController::loadTrends() {
    if (const std::optional<settings::Location> place = settings::Default::kTrendsLocation.get()) {
        fetchTrends(QString::number(place->woeId), [this](const QStringList& names) {
            // Dropped when the reply arrives, not when the request is sent, so the old trends stay
            // in view meanwhile. It has to go, because shownTrends would otherwise keep preferring
            // it to the names stored next.
            localTrends_.reset();
            globalTrends_ = names;
        });
        return;
    }
    if (positionSource_) {
        checkLocationAuthorization();
        return;
    }
    loadWorldwideTrends();
}

// Qt Positioning asks the desktop for access when a position is first requested: a source that
// has no position yet is asked for one, and its answer (a position, or an access or other error)
// stands for the user's decision. A desktop's answer can take seconds, or never come: the
// worldwide trends are shown meanwhile, and the nearest place's replace them when it is known.
void SearchShortcutsViewController::checkLocationAuthorization() {
    // A position the source already has is used at once, with no new request and no worldwide
    // trends in between.
    if (positionSource_->lastKnownPosition().isValid()) {
        loadLocalTrends();
        return;
    }
    // Set before the request, so that an answer given from inside requestUpdate is not ignored.
    waitingForPosition_ = true;
    positionSource_->requestUpdate(kPositionTimeoutMs);
    loadWorldwideTrends();
}

void SearchShortcutsViewController::loadLocalTrends() {
    const QGeoPositionInfo position = positionSource_ ? positionSource_->lastKnownPosition() : QGeoPositionInfo();
    if (!position.isValid()) {
        // No place to ask about: the trends stay as they are, unless nothing was ever shown.
        if (trendsState_ == TrendsState::loading)
            loadWorldwideTrends();
        return;
    }
    // Two requests in a row: the coordinates give a place id, and the id gives that place's
    // trends. A reply without a usable id falls back to the worldwide trends, while an error in
    // either request ends in fetchFailed.
    client_->fetchClosestTrendLocations(
        position.coordinate().latitude(), position.coordinate().longitude(),
        platform::guarded(this,
                          [this](const api::JSON& reply, const api::HTTPResponse&) {
                              const std::optional<qint64> placeId = closestPlaceId(reply);
                              if (!placeId) {
                                  loadWorldwideTrends();
                                  return;
                              }
                              fetchTrends(
                                  QString::number(*placeId),
                                  platform::guarded(this, [this](const QStringList& names) { localTrends_ = names; }));
                          }),
        api::inContext(this, [this](const api::RequestError& error) { fetchFailed(error); }));
}

// Fills the global list alone. If the nearest place's trends have arrived first, a late reply here
// is stored but does not replace them on screen.
void SearchShortcutsViewController::loadWorldwideTrends() {
    fetchTrends(QStringLiteral("1"), [this](const QStringList& names) { globalTrends_ = names; });
}

void SearchShortcutsViewController::fetchTrends(const QString& placeId, std::function<void(const QStringList&)> apply) {
    // On a retry the failed row turns back into the loading row at once, which also stops it from
    // being chosen again. Trends already on show are left alone until the reply comes.
    if (shownTrends().isEmpty() && trendsState_ == TrendsState::failed) {
        trendsState_ = TrendsState::loading;
        reload();
    }
    client_->fetchTrends(placeId, false,
                         platform::guarded(this,
                                           [this, apply](const api::JSON& reply, const api::HTTPResponse&) {
                                               // The names and the state are both set before the
                                               // reload, because the table reads the two of them to
                                               // decide its rows.
                                               apply(trendNames(reply));
                                               trendsState_ = TrendsState::loaded;
                                               reload();
                                           }),
                         api::inContext(this, [this](const api::RequestError& error) { fetchFailed(error); }));
}

// Worldwide and nearest-place requests can be under way together. If one fails with nothing shown
// yet, the section says so, and a later success of the other still sets the state to loaded and
// shows its names.
void SearchShortcutsViewController::fetchFailed(const api::RequestError& error) {
    qCInfo(lcTimelines) << "trends could not be loaded:" << error.description();
    // Trends already shown stay; with none the section says the fetch failed.
    if (!shownTrends().isEmpty())
        return;
    trendsState_ = TrendsState::failed;
    reload();
}

void SearchShortcutsViewController::reload() {
    tableView_->reloadData();
}

// ---- table -------------------------------------------------------------------------------------------

int SearchShortcutsViewController::trendRowCount() const {
    const int count = int(shownTrends().size());
    return count > 0 ? count : 1; // one row tells why there are none
}

int SearchShortcutsViewController::numberOfRows(const kit::TableView&, int section) const {
    // The row is checked for validity as well as null, since a stored object can be deleted while
    // this screen is open.
    if (section == 0)
        return savedSearchesRow_.isNull() || !savedSearchesRow_.object().isValid()
                   ? 0
                   : int(savedSearchesRow_.searches().size());
    return trendRowCount();
}

QString SearchShortcutsViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    // The state is part of the identifier, so the single row's identifier changes with what it
    // says: loading gives "trends-state-0" and failed "trends-state-2". Other rows are named by
    // position, the fourth trend being "1:3".
    if (path.section == 1 && shownTrends().isEmpty())
        return QStringLiteral("trends-state-%1").arg(int(trendsState_));
    return QStringLiteral("%1:%2").arg(path.section).arg(path.row);
}

kit::TableViewCell* SearchShortcutsViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    // The cast holds because the constructor registers this identifier with a function that makes
    // this cell type.
    auto* cell = static_cast<status::SimpleTableViewCell*>(table.dequeueReusableCell(kCellIdentifier));
    // Cells are reused, and one that last served as a disabled state row would otherwise stay
    // disabled.
    cell->setEnabled(true);
    if (path.section == 0) {
        cell->textLabel()->setText(savedSearchesRow_.searches().at(path.row).name());
        return cell;
    }
    const QStringList trends = shownTrends();
    if (!trends.isEmpty()) {
        cell->textLabel()->setText(trends.value(path.row));
        return cell;
    }
    switch (trendsState_) {
    case TrendsState::loading: cell->textLabel()->setText(tr("Loading trends…")); break;
    case TrendsState::failed: cell->textLabel()->setText(tr("Trends could not be loaded. Choose to try again.")); break;
    case TrendsState::loaded: cell->textLabel()->setText(tr("No trends")); break;
    }
    // Matches didSelectRow, where the failed state is the one that acts on a choice; the loading
    // and empty rows are for reading.
    cell->setEnabled(trendsState_ == TrendsState::failed);
    return cell;
}

void SearchShortcutsViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    table.selectRow(std::nullopt);
    if (path.section == 0) {
        // The row is compared with the present count before it is used as an index. The closure is
        // checked too, because calling an empty std::function throws.
        if (path.row < numberOfRows(table, 0) && didSelectSavedSearch)
            didSelectSavedSearch(savedSearchesRow_.searches().at(path.row));
        return;
    }
    const QStringList trends = shownTrends();
    if (trends.isEmpty()) {
        if (trendsState_ == TrendsState::failed)
            loadTrends();
        return;
    }
    if (path.row < trends.size() && didSelectTrend)
        didSelectTrend(trends.at(path.row));
}

int SearchShortcutsViewController::heightForHeaderInSection(const kit::TableView&, int) const {
    return kHeaderHeight;
}

// Makes a new label on each call, with the theme's colour as it is at that moment. A label made
// earlier does not follow headerText_.
QWidget* SearchShortcutsViewController::viewForHeaderInSection(kit::TableView&, int section) {
    auto* label = new QLabel(section == 0 ? tr("Saved searches") : trendsHeader());
    label->setObjectName(section == 0 ? QStringLiteral("savedSearchesHeader") : QStringLiteral("trendsHeader"));
    label->setContentsMargins(16, 12, 16, 4);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    font.setCapitalization(QFont::AllUppercase);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, headerText_);
    label->setPalette(palette);
    return label;
}

void SearchShortcutsViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(tableView_, theme.secondaryBackground(), tint);
    // Set before the reload, since viewForHeaderInSection reads it when it builds a header.
    headerText_ = theme.secondaryTextColor();
    reload();
}

} // namespace nuvra::timeline_screens
