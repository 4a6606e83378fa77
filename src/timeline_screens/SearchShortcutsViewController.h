#pragma once

#include "api/TwitterClient.h"
#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/TwitterList.h"
#include "platform/NotificationCenter.h"
#include "kit/TableView.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <QGeoPositionInfoSource>

namespace nuvra::timeline_screens {

// The list under the search field: the account's saved searches, then the current trends of the
// stored trends place, else of the place nearest to the device when a position source exists and
// gives a position (the world's are shown while it is asked for), else of the whole world. Choosing a row hands the saved search or the trend's
// name to the closures. "trendsLocationUpdated" fetches the trends again. While the trends are on
// their way, when they failed, and when a reply holds none, the trends section says so in one row
// (choosing the failed row asks again). Main thread only.
class SearchShortcutsViewController : public QWidget,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate,
                                      public app::ResponderTheme {
    Q_OBJECT
public:
    // The device's position source, or none when the desktop offers no location service. The
    // default asks Qt Positioning for its default source; tests give a fake one.
    using PositionSourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;
    static void setPositionSourceFactory(PositionSourceFactory factory);

    enum class TrendsState { loading, loaded, failed };

    explicit SearchShortcutsViewController(const model::Account& account, QWidget* parent = nullptr);
    ~SearchShortcutsViewController() override;

    std::function<void(const model::TwitterSavedSearch&)> didSelectSavedSearch;
    std::function<void(const QString&)> didSelectTrend;

    kit::TableView* tableView() const { return tableView_; }
    const QStringList& globalTrends() const { return globalTrends_; }
    const std::optional<QStringList>& localTrends() const { return localTrends_; }
    // What the trends section shows: the local trends when there are, else the global ones.
    QStringList shownTrends() const { return localTrends_.value_or(globalTrends_); }
    TrendsState trendsState() const { return trendsState_; }
    QString trendsHeader() const;
    QGeoPositionInfoSource* positionSource() const { return positionSource_; }

    void loadTrends();

    // kit::TableViewDataSource
    int numberOfSections(const kit::TableView&) const override { return 2; }
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // kit::TableViewDelegate
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    int heightForHeaderInSection(const kit::TableView&, int section) const override;
    QWidget* viewForHeaderInSection(kit::TableView& table, int section) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    void checkLocationAuthorization();
    void loadLocalTrends();
    void loadWorldwideTrends();
    // Fetches the trends of the place; `apply` takes the names on success.
    void fetchTrends(const QString& placeId, std::function<void(const QStringList&)> apply);
    void fetchFailed(const api::RequestError& error);
    void reload();
    int trendRowCount() const;

    model::Account account_;
    std::shared_ptr<api::TwitterClient> client_;
    model::AccountSavedSearches savedSearchesRow_;
    kit::TableView* tableView_;
    QPointer<QGeoPositionInfoSource> positionSource_;
    bool waitingForPosition_ = false;
    QStringList globalTrends_;
    std::optional<QStringList> localTrends_;
    TrendsState trendsState_ = TrendsState::loading;
    QColor headerText_;
    platform::NotificationToken locationObservation_;
};

} // namespace nuvra::timeline_screens
