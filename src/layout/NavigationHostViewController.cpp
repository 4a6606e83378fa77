#include "layout/NavigationHostViewController.h"

namespace nuvra::layout {

NavigationHostViewController::NavigationHostViewController(const model::Account& account, bool docked, QWidget* parent)
    : NavigationController(parent), account_(account), docked_(docked) {
    setObjectName(QStringLiteral("NavigationHostViewController"));
}

} // namespace nuvra::layout
