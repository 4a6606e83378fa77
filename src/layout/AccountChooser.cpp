#include "layout/AccountChooser.h"

#include "app/AccountSelectorPresentation.h"

namespace nuvra::layout {

QWidget* showAccountSelector(QWidget* anchor, const model::Account&,
                             std::function<app::AccountDelegate*()> delegateOf) {
    return app::AccountSelectorPresentation::present(anchor, std::move(delegateOf));
}

} // namespace nuvra::layout
