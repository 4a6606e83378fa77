#pragma once

#include "app/AccountDelegate.h"
#include "layout/SidebarViewControllerDelegate.h"
#include "model/Account.h"
#include "model/Column.h"
#include "status/WeakDelegate.h"

#include <QPointer>
#include <QWidget>

namespace nuvra::layout {

class MacColumnLayoutViewController;
class SidebarResizer;
class SidebarViewController;

// The column layout of the main window: the sidebar, its drag handle and the strip of columns. It
// answers the sidebar: a kind already in the strip is revealed, any other opens in a column
// window; an add request stores a new column, announces the change and reveals the new column.
class MacViewController : public QWidget, public SidebarViewControllerDelegate {
    Q_OBJECT
public:
    explicit MacViewController(const model::Account& account, QWidget* parent = nullptr);

    void setAccountDelegate(AccountDelegate* delegate);
    SidebarViewController* sidebarViewController() const { return sidebarViewController_; }
    MacColumnLayoutViewController* columnsViewController() const { return columnsViewController_; }
    SidebarResizer* sidebarResizer() const { return sidebarResizer_; }
    int sidebarWidth() const { return sidebarWidth_; }

    // The event banner: slides up from under the window's bottom until its centre is level with
    // the sidebar's compose button; at most 300 points wide.
    void showEventAlertView(QWidget* banner);
    void hideEventAlertView(QWidget* banner);

    void didTapCompose(QWidget* sidebar) override;
    void didSelectColumnType(QWidget* sidebar, const model::ColumnType& type) override;
    void didSelectList(QWidget* sidebar, const model::TwitterList& list) override;
    void didSelectSavedSearch(QWidget* sidebar, const model::TwitterSavedSearch& search) override;
    void didAddColumnType(QWidget* sidebar, const model::ColumnType& type) override;
    void didAddList(QWidget* sidebar, const model::TwitterList& list) override;
    void didAddSavedSearch(QWidget* sidebar, const model::TwitterSavedSearch& search) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void addColumn(const model::Column& column);
    void setSidebarWidth(int width);
    void layoutChildren();

    model::Account account_;
    SidebarViewController* sidebarViewController_;
    MacColumnLayoutViewController* columnsViewController_;
    SidebarResizer* sidebarResizer_;
    int sidebarWidth_;
};

// Places an event banner in a window layout: from just under the bottom edge of `host` to its
// centre level with `composeMidY`, 100 points from the left, at most 300 points wide.
void slideBannerIn(QWidget* host, QWidget* banner, int composeMidY);
void slideBannerOut(QWidget* host, QWidget* banner);

}  // namespace nuvra::layout
