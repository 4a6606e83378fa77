/*
 * Keeps one process-wide presenter and forwards each request to it on the main thread.
 */
#include "app/AccountSelectorPresentation.h"

#include "platform/MainThread.h"

namespace nuvra::app {

namespace AccountSelectorPresentation {
namespace {

// Built on first use, so installing does not depend on static initialisation order.
Presenter& installed() {
    static Presenter presenter;
    return presenter;
}

} // namespace

void setPresenter(Presenter presenter) {
    platform::assertMainThread("AccountSelectorPresentation::setPresenter");
    installed() = std::move(presenter);
}

QWidget* present(QWidget* anchor, DelegateSource delegateOf) {
    platform::assertMainThread("AccountSelectorPresentation::present");
    // Calling an empty std::function would throw, so it is tested first.
    if (!anchor || !installed())
        return nullptr;
    return installed()(anchor, std::move(delegateOf));
}

} // namespace AccountSelectorPresentation

} // namespace nuvra::app

// namespace AccountSelectorPresentation
