#pragma once

#include "shell/SceneDelegate.h"

namespace nuvra::shell {

// A window that shows one column of an account (from "column_type", "list_id" or "search_id"),
// with the layout's column under an event banner host, and the results of a search it showed
// ("search_query") above the column. Without an account or a column the layout can show, the
// scene has no window and nothing to restore.
class ColumnSceneDelegate : public SceneDelegate {
    Q_OBJECT
public:
    explicit ColumnSceneDelegate(QObject* parent = nullptr);

    void connect(const std::optional<app::UserActivity>& activity) override;
    std::optional<app::UserActivity> stateRestorationActivity() const override { return activity_; }
    bool belongsToAccount(const QString& accountId) const override { return accountId == accountId_; }
    // The same column (kind, list or saved search) of the same account.
    bool shows(const app::UserActivity& activity) const override;

private:
    std::optional<app::UserActivity> activity_;
    QString accountId_;
};

} // namespace nuvra::shell
