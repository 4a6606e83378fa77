#pragma once

#include "app/Themed.h"
#include "model/Account.h"
#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QScrollArea;

namespace nuvra::layout {

// The hairline between two columns, in the theme's quoted-border colour.
class ColumnSeparator : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit ColumnSeparator(QWidget* parent = nullptr);
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
};

// The horizontally scrolling strip of the account's columns, all "columnSize" wide and two device
// pixels apart. Built from the account's stored columns, leaving out any whose list or saved
// search is gone; every index here counts the built columns. A rebuild that keeps containers gives
// each stored column its own: two columns of one kind never share one.
class DesktopColumnLayoutViewController : public QWidget {
    Q_OBJECT
public:
    explicit DesktopColumnLayoutViewController(const model::Account& account, QWidget* parent = nullptr);

    // The built column containers in order, and the kind of each.
    std::vector<QWidget*> columns() const;
    const std::vector<model::ColumnType>& columnTypes() const { return columnTypes_; }
    const std::vector<QPointer<ColumnSeparator>>& separators() const { return separators_; }
    QScrollArea* scrollView() const { return scrollView_; }
    int columnSize() const { return columnSize_; }
    // The gap between columns: two device pixels.
    int separatorWidth() const;

    // Reveals the first built column of the kind; false when there is none.
    bool scrollToColumn(const model::ColumnType& type);
    // Scrolls the column into view; one already in view goes back to its root screen, else to its
    // last unread status, else it bounces. An index outside the built columns does nothing.
    void revealColumn(int index);
    void rebuildColumns(bool reuse);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutColumns();
    void bounceColumn(QWidget* column);
    void scrollTo(int x);

    model::Account account_;
    QScrollArea* scrollView_;
    QWidget* content_;
    std::vector<QPointer<QWidget>> columns_;
    std::vector<model::ColumnType> columnTypes_;
    std::vector<QPointer<ColumnSeparator>> separators_;
    int columnSize_ = 360;
    std::vector<platform::NotificationToken> observations_;
};

} // namespace nuvra::layout
