#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>

#include "kit/TableViewTypes.h"

class QMouseEvent;
class QWidget;

namespace nuvra::kit {

class TableView;
class TableViewCell;

// Drag to reorder the rows of a table: a press on a movable row followed by a drag lifts its cell,
// which follows the pointer, across sections too; a line shows where it lands; held near an edge
// the table scrolls under it; the drop hands the move to the data source and then moves the row.
// Escape puts it back (the table calls cancel()). Made a child of the table, which hands it its
// mouse events. Main thread only.
class ReorderDrag : public QObject {
    Q_OBJECT
public:
    // What the drag asks of its table beyond the table's own interface.
    class Host {
    public:
        virtual ~Host() = default;
        // The viewport height of the section's top: its header band, else its first row.
        virtual qint64 sectionViewportTop(int section) const = 0;
        // The height of the section's header band; 0 without one.
        virtual int sectionHeaderBandHeight(int section) const = 0;
        // The rows scrolled by `pixels` within the content and laid out.
        virtual void autoScrollBy(int pixels) = 0;
        // The delegate and the scrolled signal hear of the drag's scroll.
        virtual void reportAutoScroll() = 0;
        virtual void layOutRows() = 0;
    };

    ReorderDrag(TableView& table, Host& host);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isActive() const { return active_; }
    // The lifted row's id, and where its cell is drawn (viewport coordinates) while active.
    const QString& rowId() const { return rowId_; }
    bool isLifted(const TableViewCell& cell) const;
    int cellTop() const { return cellTop_; }

    // A drag of the left button from the row pressed at `pressPosition` (viewport coordinates);
    // true when the drag took the event.
    bool mouseMove(QMouseEvent* event, const QString& pressedId, QPoint pressPosition);
    // The drop; true when the drag took the event.
    bool mouseRelease(QMouseEvent* event);
    void cancel();

private:
    void lift(TableViewCell& cell, const QString& rowId, int grabOffset);
    // Follows the pointer at `position` (viewport coordinates): the lifted cell, the drop line and
    // the edge scrolling.
    void update(QPoint position);
    // Where the lifted row would land: a section and its row there, among the rows that stay.
    std::optional<IndexPath> target() const;
    // The drop line's height in the viewport for a landing at `target`.
    int dropLineY(IndexPath target, IndexPath from) const;
    void autoScrollStep();
    // Pixels to scroll per step for a pointer at viewport height `y`: negative up, 0 outside the
    // edge zones.
    int autoScrollSpeed(int y) const;

    TableView& table_;
    Host& host_;
    bool enabled_ = false;
    bool active_ = false;
    QString rowId_;
    int grabOffset_ = 0; // the press point's distance below the row's top
    int cellTop_ = 0;    // where the lifted cell is drawn, in viewport coordinates
    QPointer<TableViewCell> cell_;
    QPointer<QWidget> indicator_;
    QPoint position_;                   // the pointer's last place in the viewport
    bool cellFilledBackground_ = false; // the lifted cell's own setting, put back at the drop
    QTimer autoScrollTimer_;
};

} // namespace nuvra::kit
