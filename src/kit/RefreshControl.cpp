#include "kit/RefreshControl.h"

#include "platform/MainThread.h"
#include "kit/ActivityIndicator.h"
#include "kit/TableView.h"

#include <QHBoxLayout>
#include <QWheelEvent>

namespace nuvra::kit {

RefreshControl::RefreshControl(QWidget* parent) : QWidget(parent), indicator_(new ActivityIndicator(this)) {
    setObjectName(QStringLiteral("refreshControl"));
    setAccessibleName(tr("Refresh"));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(indicator_, 0, Qt::AlignCenter);
    hide();
}

void RefreshControl::attach(TableView* table) {
    platform::assertMainThread("RefreshControl::attach");
    if (table_) {
        table_->viewport()->removeEventFilter(this);
        disconnect(table_, nullptr, this, nullptr);
    }
    table_ = table;
    if (!table_)
        return;
    connect(table_, &TableView::touchDragMoved, this, &RefreshControl::touchDragMoved);
    connect(table_, &TableView::touchDragEnded, this, &RefreshControl::touchDragEnded);
    setParent(table_->viewport());
    setPalette(table_->viewport()->palette());
    // Installed after the table's own handling of its rows, so it sees the scrolls first.
    table_->viewport()->installEventFilter(this);
    place();
}

void RefreshControl::setTintColor(const QColor& color) {
    indicator_->setColor(color);
}

void RefreshControl::beginRefreshing() {
    if (refreshing_)
        return;
    refreshing_ = true;
    indicator_->startAnimating();
    place();
}

void RefreshControl::endRefreshing() {
    if (!refreshing_)
        return;
    refreshing_ = false;
    indicator_->stopAnimating();
    place();
}

void RefreshControl::place() {
    const int height = refreshing_ ? shownHeight : qMin(int(pull_), shownHeight);
    if (!table_ || height <= 0) {
        hide();
        return;
    }
    setGeometry(0, 0, table_->viewport()->width(), height);
    show();
    raise();
}

void RefreshControl::touchDragMoved() {
    dragging_ = true;
    pull_ = table_ ? table_->touchPullDistance() : 0;
    if (pull_ >= triggerDistance && !refreshing_) {
        beginRefreshing();
        emit valueChanged();
    }
    place();
}

void RefreshControl::touchDragEnded() {
    dragging_ = false;
    pull_ = 0;
    place();
    emit draggingEnded();
}

bool RefreshControl::eventFilter(QObject* watched, QEvent* event) {
    if (!table_ || watched != table_->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        place();
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const Qt::ScrollPhase phase = wheel->phase();
    if (phase == Qt::NoScrollPhase || phase == Qt::ScrollMomentum)
        return pull_ > 0;
    if (phase == Qt::ScrollBegin) {
        dragging_ = true;
        pull_ = 0;
    }
    if (phase == Qt::ScrollEnd) {
        dragging_ = false;
        const bool pulled = pull_ > 0;
        pull_ = 0;
        place();
        emit draggingEnded();
        return pulled;
    }
    const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() : wheel->pixelDelta().y();
    // Only rows already at the top are pulled; scrolling back up first gives back the pull.
    if (table_->contentOffset() > 0 || (pull_ <= 0 && dy <= 0))
        return false;
    pull_ = qMax(0.0, pull_ + dy);
    if (pull_ >= triggerDistance && !refreshing_) {
        beginRefreshing();
        emit valueChanged();
    }
    place();
    return true;
}

} // namespace nuvra::kit
