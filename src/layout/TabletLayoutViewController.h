#pragma once

#include "layout/SlidingMenuLayout.h"

namespace nuvra::layout {

class ColumnLayoutViewController;

// The root of the tablet layout: the menu behind the paging column area, which slides right to
// uncover it (by a drag, or the column sidebar's avatar). A kind, list or saved search chosen in
// the menu closes it and brings that column forward (or floats the kind over the columns); the
// account chooser and the settings open over the layout. Main thread only.
class TabletLayoutViewController : public SlidingMenuLayout {
    Q_OBJECT
public:
    static constexpr int kDefaultMenuWidth = 320;

    explicit TabletLayoutViewController(const model::Account& account, QWidget* parent = nullptr);

    ColumnLayoutViewController* columnsViewController() const { return columnsViewController_; }

    void menuDidSelectColumnType(MenuViewController* menu, const model::ColumnType& type) override;
    void menuDidSelectList(MenuViewController* menu, const model::TwitterList& list) override;
    void menuDidSelectSavedSearch(MenuViewController* menu, const model::TwitterSavedSearch& search) override;

private:
    ColumnLayoutViewController* columnsViewController_;
};

} // namespace nuvra::layout
