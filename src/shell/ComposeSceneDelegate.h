#pragma once

#include "model/Account.h"
#include "shell/SceneDelegate.h"

#include "compose_screens/ComposeViewController.h"

#include <QPointer>

namespace nuvra::shell {

// A compose window: reads the activity (account, text, reply, quote, picture), finds the account,
// takes the statuses handed over with it (else, for a restored window, the stored ones of its ids)
// and shows a composer as the window's content, 680 x 400 at first and never smaller. The composer
// closes the window when it is done. A window still open at quit (or at a crash) opens again at the
// next launch: as it was asked for until something is written, then with the draft the composer
// keeps of what was written. A closed composer leaves nothing to open again, even when the close
// comes during a quit.
class ComposeSceneDelegate : public SceneDelegate {
    Q_OBJECT
public:
    explicit ComposeSceneDelegate(QObject* parent = nullptr);
    void connect(const std::optional<app::UserActivity>& activity) override;
    std::optional<app::UserActivity> stateRestorationActivity() const override { return activity_; }
    // The composer's account, which it may have changed since it opened.
    bool belongsToAccount(const QString& accountId) const override;

    const model::Account& account() const { return account_; }
    compose_screens::ComposeViewController* composer() const { return composer_; }

    static constexpr QSize kMinimumSize{680, 400};

private:
    void keptDraftChanged();

    std::optional<app::UserActivity> activity_;
    model::Account account_;
    QPointer<compose_screens::ComposeViewController> composer_;
};

} // namespace nuvra::shell
