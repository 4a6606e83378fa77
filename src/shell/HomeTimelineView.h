#pragma once

#include "app/Themed.h"
#include "model/Account.h"
#include "kit/TableView.h"
#include "timelines/TimelineListView.h"

#include <QWidget>
#include <memory>

class QLabel;

namespace nuvra::timelines {
class PersistedTimelineController;
}

namespace nuvra::shell {

// The main window's content until the column strip takes its place: the account's home timeline
// in status cells, read from the store through the stored timeline controller and refreshed by the
// account's home updater.
class HomeTimelineView : public QWidget,
                         public timelines::TimelineListView,
                         public kit::TableViewDataSource,
                         public app::ResponderTheme {
    Q_OBJECT
public:
    explicit HomeTimelineView(const model::Account& account, QWidget* parent = nullptr);
    ~HomeTimelineView() override;

    QString accountId() const { return accountId_; }
    kit::TableView* tableView() const { return table_; }
    timelines::PersistedTimelineController* controller() const { return controller_.get(); }

    // TimelineListView
    void reload(bool initial) override;
    void update(const QList<int>& deletions, const QList<int>& insertions, const QList<int>& modifications) override;
    void reloadAnimated() override;
    void endRefreshing() override {}
    void scrollToRow(int row) override;
    bool scrollToLastUnread() override { return false; }

    // TableViewDataSource
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateEmptyState();

    QString accountId_;
    QLabel* title_;
    QLabel* empty_;
    kit::TableView* table_;
    std::shared_ptr<timelines::PersistedTimelineController> controller_;
    bool loaded_ = false;
};

} // namespace nuvra::shell
