#pragma once

#include "layout/SlidingMenuLayout.h"

namespace nuvra::layout {

class TabsViewController;

// The root of the phone layout: the menu behind the tabs, which slide right to uncover it (by a
// drag, or when a screen asks for the menu). A kind, list or saved search chosen in the menu closes
// it and shows that column's tab (or the kind floating over the tabs); the account chooser and the
// settings open over the layout. The account picked by a long press on the compose button becomes
// the window's account. Main thread only.
class PhoneLayoutViewController : public SlidingMenuLayout {
    Q_OBJECT
public:
    static constexpr int kDefaultMenuWidth = 280;

    explicit PhoneLayoutViewController(const model::Account& account, QWidget* parent = nullptr);

    TabsViewController* tabsViewController() const { return tabsViewController_; }

    void menuDidSelectColumnType(MenuViewController* menu, const model::ColumnType& type) override;
    void menuDidSelectList(MenuViewController* menu, const model::TwitterList& list) override;
    void menuDidSelectSavedSearch(MenuViewController* menu, const model::TwitterSavedSearch& search) override;
    void menuDidRequestAccountChooser(MenuViewController* menu, QWidget* sourceView) override;

private:
    TabsViewController* tabsViewController_;
};

} // namespace nuvra::layout
