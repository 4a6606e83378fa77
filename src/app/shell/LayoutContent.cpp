/*
 * Registers the two factories that build window content from the layout classes, so their callers
 * need not know those classes. runApplication calls it before launch, because restoring scenes may
 * already need content.
 */
#include "app/shell/LayoutContent.h"

#include "app/EventBannerHost.h"
#include "app/shell/MainContent.h"
#include "app/shell/PlaceholderView.h"
#include "layout/ColumnWindowScene.h"
#include "layout/MainViewController.h"

namespace nuvra::shell {

void installLayoutContent() {
    setMainContentFactory([](const model::Account& account, AccountDelegate* accountDelegate) -> QWidget* {
        auto* root = new layout::MainViewController(account);
        root->setAccountDelegate(accountDelegate);
        return new EventBannerHost(root);
    });
    // The column is built from the activity alone; the account serves only the fallback text,
    // where the screen name "ann" is shown as "@ann".
    setColumnWindowContentFactory([](const model::Account& account, const UserActivity& activity) -> QWidget* {
        if (QWidget* content = layout::makeColumnWindowContent(activity))
            return new EventBannerHost(content);
        // The list or saved search is gone: say so rather than open an empty window.
        return new PlaceholderView(QStringLiteral("This column is no longer available"),
                                   QStringLiteral("@") + account.screenName());
    });
}

}  // namespace nuvra::shell
