#pragma once

#include "layout/SidebarBase.h"
#include "model/ColumnType.h"

#include <QMenu>
#include <QPointer>
#include <vector>

class QScrollArea;

namespace nuvra::status {
class AvatarView;
}

namespace nuvra::layout {

class SidebarHoverCell;

// The narrow sidebar: the account's avatar (a click opens the account chooser), one icon per
// column kind and the compose button. The Lists icon opens a menu of the account's lists, read at
// the moment of the click. It never asks to add a column or to show a saved search.
class CompactSidebarViewController : public SidebarBase {
    Q_OBJECT
public:
    explicit CompactSidebarViewController(const model::Account& account, QWidget* parent = nullptr);

    // The icons in order, with their kinds (the Lists icon carries the list kind of an empty list).
    const std::vector<model::ColumnType>& items() const { return items_; }
    std::vector<SidebarHoverCell*> cells() const { return cells_; }
    status::AvatarView* avatarView() const { return avatarView_; }
    QScrollArea* collectionView() const { return collectionView_; }
    // The Lists menu while it is open.
    QMenu* listsMenu() const { return listsMenu_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void select(int index);
    void showLists(QWidget* anchor);

    status::AvatarView* avatarView_;
    QScrollArea* collectionView_;
    QWidget* iconsView_;
    std::vector<model::ColumnType> items_;
    std::vector<SidebarHoverCell*> cells_;
    std::vector<int> sectionStarts_;
    QPointer<QMenu> listsMenu_;
    QColor tint_;
};

} // namespace nuvra::layout
