#include "layout/AccountChooser.h"

#include "app/AccountSelectorPresentation.h"

namespace nuvra::layout {

QWidget* showAccountSelector(QWidget* anchor, const model::Account&, std::function<AccountDelegate*()> delegateOf) {
    return AccountSelectorPresentation::present(anchor, std::move(delegateOf));
}

}  // namespace nuvra::layout
