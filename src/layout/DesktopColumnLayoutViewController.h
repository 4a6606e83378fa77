#pragma once

#include "app/ResponderTheme.h"
#include "kit/LoadingCover.h"
#include "model/Account.h"
#include "model/Column.h"
#include "platform/Hold.h"
#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QWidget>
#include <functional>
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

// The place of a column held back at launch (see DesktopColumnLayoutViewController): the column's
// loading cover, on the theme's background, until the column itself is built.
class HeldBackColumn : public kit::LoadingCover, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit HeldBackColumn(QWidget* parent = nullptr);
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
};

// The horizontally scrolling strip of the account's columns, all "columnSize" wide and two device
// pixels apart. Built from the account's stored columns, leaving out any whose list or saved
// search is gone; every index here counts the built columns. A rebuild that keeps containers gives
// each stored column its own: two columns of one kind never share one.
//
// A strip built while columns are held back (holdBackColumns: the launch's windows, an account
// switch's new content) builds only its first home timeline column (else its first column) at
// once; every other column's place, at its width and in its order, shows a loading cover
// (HeldBackColumn) until that column is built. They are built one a turn, at low priority, once the first column has shown its first delivery (after the
// frame that paints it), from the first turns when that column is no timeline, and at the latest
// five seconds after the window's first frame; all at once when anything asks for the columns,
// reveals one or rebuilds the strip.
class DesktopColumnLayoutViewController : public QWidget {
    Q_OBJECT
public:
    explicit DesktopColumnLayoutViewController(const model::Account& account, QWidget* parent = nullptr);
    ~DesktopColumnLayoutViewController() override;

    // Held around the making of the strips whose first frame builds and delivers only the home
    // column (the windows the launch restores, the content an account switch shows): a strip made
    // while a hold lives holds back its other columns.
    static platform::Hold holdBackColumns();
    // Builds at once the columns every strip still holds back (the launch's URLs and shortcut items
    // may go to any column).
    static void buildEveryHeldBackColumn();
    // Work that the launch's first rows do not need (the account's sync): it waits while a strip
    // holds columns back, and runs as the held-back columns start to be built (or no longer wait:
    // asked for, rebuilt, their strip gone); at once when none is held back.
    static void runAfterHeldBackColumns(std::function<void()> work);

    // The column containers in order, and the kind of each; builds any column still held back.
    std::vector<QWidget*> columns() const;
    // The same without building: a column still held back is its place's loading cover.
    std::vector<QWidget*> shownColumns() const;
    // How many columns are still held back behind the first.
    int heldBackColumnCount() const { return int(heldBack_.size()); }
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
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldBack {
        size_t index;
        model::Column column;
    };

    void buildColumns(bool reuse, bool holdBack);
    void buildHeldBackColumns();
    void buildNextHeldBackColumnLater();
    void buildHeldBackColumn(const HeldBack& held);
    void waitForFirstColumn(QWidget* container);
    void layoutColumns();
    // On the next turn, once the rebuilt strip has its width: a column just added at the end.
    void revealLastColumnWhenLaidOut();
    void bounceColumn(QWidget* column);
    void scrollTo(int x);
    // The keyboard focus went to `focus`: the strip scrolls at once to show the whole column that
    // holds it (its left edge when it is wider than the strip).
    void showColumnOfFocus(QWidget* focus);

    model::Account account_;
    QScrollArea* scrollView_;
    QWidget* content_;
    std::vector<QPointer<QWidget>> columns_;
    std::vector<model::ColumnType> columnTypes_;
    std::vector<QPointer<ColumnSeparator>> separators_;
    int columnSize_ = 360;
    std::vector<platform::NotificationToken> observations_;
    // The columns held back, in order; their places in columns_ hold their covers.
    std::vector<HeldBack> heldBack_;
    bool heldBackBuildPosted_ = false;
    bool boundStarted_ = false;
    // The first column's fading cover, watched for the frame that shows its rows through it.
    QPointer<QObject> firstColumnCover_;
};

} // namespace nuvra::layout
