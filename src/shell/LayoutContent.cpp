#include "shell/LayoutContent.h"

#include "app/EventBannerHost.h"
#include "shell/MainContent.h"
#include "layout/ColumnWindowScene.h"
#include "layout/MainViewController.h"

namespace nuvra::shell {

void installLayoutContent() {
    setMainContentFactory([](const model::Account& account, app::AccountDelegate* accountDelegate) -> QWidget* {
        // Each of its layouts has its own banner, placed beside the sidebar's compose button.
        auto* root = new layout::MainViewController(account);
        root->setAccountDelegate(accountDelegate);
        return root;
    });
    // None when the list or saved search is gone: the column scene then opens no window.
    setColumnWindowContentFactory([](const model::Account&, const app::UserActivity& activity) -> QWidget* {
        QWidget* content = layout::makeColumnWindowContent(activity);
        if (!content)
            return nullptr;
        auto* host = new app::EventBannerHost(content);
        host->setMinimumSize(content->minimumSize());
        host->resize(content->size());
        return host;
    });
}

} // namespace nuvra::shell
