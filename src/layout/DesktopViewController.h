#pragma once

#include "layout/DesktopWindowLayout.h"
#include "model/Column.h"

namespace nuvra::layout {

class DesktopColumnLayoutViewController;

// The column layout of the main window: the sidebar, its drag handle and the strip of columns. It
// answers the sidebar: a kind already in the strip is revealed, any other opens in a column
// window; an add request stores a new column, announces the change and reveals the new column.
class DesktopViewController : public DesktopWindowLayout {
    Q_OBJECT
public:
    explicit DesktopViewController(const model::Account& account, QWidget* parent = nullptr);

    DesktopColumnLayoutViewController* columnsViewController() const { return columnsViewController_; }

    void didSelectColumnType(QWidget* sidebar, const model::ColumnType& type) override;
    void didSelectList(QWidget* sidebar, const model::TwitterList& list) override;
    void didSelectSavedSearch(QWidget* sidebar, const model::TwitterSavedSearch& search) override;
    void didAddColumnType(QWidget* sidebar, const model::ColumnType& type) override;
    void didAddList(QWidget* sidebar, const model::TwitterList& list) override;
    void didAddSavedSearch(QWidget* sidebar, const model::TwitterSavedSearch& search) override;

protected:
    void layoutContent(const QRect& area) override;
    std::vector<QWidget*> contentFocusParts() const override;

private:
    void addColumn(const model::Column& column);

    DesktopColumnLayoutViewController* columnsViewController_;
};

} // namespace nuvra::layout
