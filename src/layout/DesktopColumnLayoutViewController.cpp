#include "layout/DesktopColumnLayoutViewController.h"

#include "kit/PaletteColors.h"
#include "layout/LayoutNotifications.h"
#include "layout/DesktopColumns.h"
#include "platform/DispatchQueue.h"
#include "status/StatusTableViewCell.h"
#include "settings/Default.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>

#include <algorithm>
#include <cmath>

namespace nuvra::layout {

namespace {

int readColumnSize() {
    const double size = settings::Default::columnSize.get();
    return std::isfinite(size) && size >= 1 ? int(std::lround(size)) : 360;
}

} // namespace

ColumnSeparator::ColumnSeparator(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    registerForThemeChanges();
}

void ColumnSeparator::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.quotedBorder()}});
}

DesktopColumnLayoutViewController::DesktopColumnLayoutViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent), account_(account), scrollView_(new QScrollArea(this)), content_(new QWidget) {
    columnSize_ = readColumnSize();
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    scrollView_->setFocusPolicy(Qt::NoFocus);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView_->setWidgetResizable(false);
    scrollView_->setWidget(content_);
    scrollView_->viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    rebuildColumns(true);

    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<DesktopColumnLayoutViewController> weak(this);
    // Rebuilds run on a later turn of the main loop, never inside the poster's call.
    observations_.push_back(center.addObserver(QString(status::StatusTableViewCell::layoutChangeNotification), nullptr,
                                               platform::DispatchQueue::main(), [weak](const platform::Notification&) {
                                                   if (weak)
                                                       weak->rebuildColumns(false);
                                               }));
    observations_.push_back(center.addObserver(QString(columnsUpdatedNotification), nullptr,
                                               platform::DispatchQueue::main(), [weak](const platform::Notification&) {
                                                   if (weak)
                                                       weak->rebuildColumns(true);
                                               }));
    observations_.push_back(
        center.addObserver(QString(columnSizeChangeNotification), [weak](const platform::Notification&) {
            if (!weak)
                return;
            weak->columnSize_ = readColumnSize();
            weak->layoutColumns();
        }));
}

std::vector<QWidget*> DesktopColumnLayoutViewController::columns() const {
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& column : columns_)
        out.push_back(column.data());
    return out;
}

int DesktopColumnLayoutViewController::separatorWidth() const {
    return std::max(1, int(std::lround(2.0 / devicePixelRatioF())));
}

void DesktopColumnLayoutViewController::rebuildColumns(bool reuse) {
    struct Old {
        QPointer<QWidget> widget;
        model::ColumnType type;
    };
    std::vector<Old> old;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i]) {
            columns_[i]->hide();
            old.push_back({columns_[i], columnTypes_[i]});
        }
    }
    columns_.clear();
    columnTypes_.clear();
    for (const QPointer<ColumnSeparator>& separator : separators_)
        delete separator.data();
    separators_.clear();

    if (!account_.isNull() && account_.object().isValid()) {
        for (const model::Column& column : account_.columns()) {
            // A column whose list or saved search is gone has no kind: it is left out.
            const std::optional<model::ColumnType> type = column.columnType();
            if (!type)
                continue;
            QWidget* container = nullptr;
            if (reuse) {
                // Each old container serves one column at most: a second column of an equal kind
                // gets its own.
                const auto match = std::find_if(old.begin(), old.end(),
                                                [&](const Old& entry) { return entry.widget && entry.type == *type; });
                if (match != old.end()) {
                    container = match->widget;
                    old.erase(match);
                }
            }
            if (!container)
                container = makeDesktopColumn(account_, true, *type, column);
            container->setParent(content_);
            container->show();
            columns_.push_back(container);
            columnTypes_.push_back(*type);
        }
    }
    for (const Old& entry : old)
        delete entry.widget.data();
    for (size_t i = 0; i < columns_.size(); ++i) {
        auto* separator = new ColumnSeparator(content_);
        separator->show();
        separators_.push_back(separator);
    }
    layoutColumns();
}

void DesktopColumnLayoutViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scrollView_->setGeometry(rect());
    layoutColumns();
}

void DesktopColumnLayoutViewController::layoutColumns() {
    const int w = columnSize_;
    const int s = separatorWidth();
    const int n = int(columns_.size());
    const QScrollBar* bar = scrollView_->horizontalScrollBar();
    const int contentWidth = std::max(0, n * (w + s) - s);
    // The horizontal bar takes its height from the viewport when it shows.
    const int h =
        std::max(0, scrollView_->height() - (contentWidth > scrollView_->width() ? bar->sizeHint().height() : 0));
    // When the columns do not fill the strip, the last hairline shows where they end.
    const bool fits = n > 0 && n * (w + s) <= scrollView_->width();
    content_->resize(contentWidth + (fits ? s : 0), h);
    for (int i = 0; i < n; ++i) {
        const QRect frame(i * (w + s), 0, w, h);
        if (columns_[size_t(i)])
            columns_[size_t(i)]->setGeometry(frame);
        if (size_t(i) < separators_.size() && separators_[size_t(i)])
            separators_[size_t(i)]->setGeometry(frame.x() + w, 0, s, h);
    }
}

bool DesktopColumnLayoutViewController::scrollToColumn(const model::ColumnType& type) {
    for (size_t i = 0; i < columnTypes_.size(); ++i) {
        if (columnTypes_[i] == type) {
            revealColumn(int(i));
            return true;
        }
    }
    return false;
}

void DesktopColumnLayoutViewController::scrollTo(int x) {
    QScrollBar* bar = scrollView_->horizontalScrollBar();
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(bar->value());
    animation->setEndValue(std::clamp(x, bar->minimum(), bar->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DesktopColumnLayoutViewController::revealColumn(int index) {
    if (index < 0 || size_t(index) >= columns_.size() || !columns_[size_t(index)])
        return;
    QWidget* column = columns_[size_t(index)];
    const int offset = scrollView_->horizontalScrollBar()->value();
    const int minX = column->geometry().left();
    const int maxX = minX + column->width();
    const int visibleWidth = scrollView_->viewport()->width();
    if (offset > minX) {
        scrollTo(minX);
    } else if (maxX > offset + visibleWidth) {
        scrollTo(maxX - visibleWidth);
    } else {
        if (popDesktopColumnToRoot(column))
            return;
        if (!scrollDesktopColumnToLastUnread(column))
            bounceColumn(column);
    }
}

void DesktopColumnLayoutViewController::bounceColumn(QWidget* column) {
    // A short pulse: the column grows by 1 % around its centre and back.
    const QRect frame = column->geometry();
    const int dx = std::max(1, frame.width() / 200);
    const int dy = std::max(1, frame.height() / 200);
    auto* pulse = new QSequentialAnimationGroup(column);
    for (const auto& [from, to] :
         {std::pair{frame, frame.adjusted(-dx, -dy, dx, dy)}, std::pair{frame.adjusted(-dx, -dy, dx, dy), frame}}) {
        auto* step = new QPropertyAnimation(column, "geometry", pulse);
        step->setDuration(100);
        step->setEasingCurve(QEasingCurve::InOutQuad);
        step->setStartValue(from);
        step->setEndValue(to);
        pulse->addAnimation(step);
    }
    connect(pulse, &QAbstractAnimation::finished, this, &DesktopColumnLayoutViewController::layoutColumns);
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace nuvra::layout
