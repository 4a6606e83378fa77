#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "settings/Location.h"
#include "kit/TableView.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

namespace nuvra::timeline_screens {

// The trends-location picker, shown in a navigation stack of its own: the worldwide place and the
// countries (fetched when the picker is made); a country with towns opens them on a second level,
// headed by the country itself. Choosing a place stores it as the trends place, posts
// "trendsLocationUpdated" and closes the picker through `dismiss`. A failed fetch shows its error
// in the list, which then offers to try again. Main thread only.
class TrendsSettingsViewController : public QWidget,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate,
                                     public app::ResponderTheme {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    explicit TrendsSettingsViewController(const model::Account& account, QWidget* parent = nullptr);
    ~TrendsSettingsViewController() override;

    // Closes the picker ("Done", or a place chosen).
    std::function<void()> dismiss;

    kit::TableView* tableView() const { return tableView_; }
    const QList<settings::Location>& locations() const { return locations_; }
    const QMap<qint64, QList<settings::Location>>& subLocations() const { return subLocations_; }
    State state() const { return state_; }
    void fetchLocations();

    // kit::TableViewDataSource
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // kit::TableViewDelegate
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    // Stores the place, announces it and closes the picker.
    static void choose(const settings::Location& location, const std::function<void()>& dismiss);

private:
    model::Account account_;
    kit::TableView* tableView_;
    QList<settings::Location> locations_;
    QMap<qint64, QList<settings::Location>> subLocations_;
    State state_ = State::loading;
};

// The second level of the picker: the country, then its towns.
class TrendsSublocationViewController : public QWidget,
                                        public kit::TableViewDataSource,
                                        public kit::TableViewDelegate,
                                        public app::ResponderTheme {
    Q_OBJECT
public:
    TrendsSublocationViewController(const settings::Location& location, const QList<settings::Location>& sublocations,
                                    QWidget* parent = nullptr);
    ~TrendsSublocationViewController() override;

    std::function<void()> dismiss;

    kit::TableView* tableView() const { return tableView_; }
    const QList<settings::Location>& sublocations() const { return sublocations_; }

    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    settings::Location location_;
    QList<settings::Location> sublocations_;
    kit::TableView* tableView_ = nullptr;
};

} // namespace nuvra::timeline_screens
