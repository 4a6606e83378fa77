/*
 * Implements a table cell whose content slides sideways over two action areas, together with the
 * small painted views used for those areas and their icons. The pan recogniser consults
 * shouldBeginPan() and then reports each phase to handlePan(), where panChanged() moves the
 * content and arms a step and panEnded() picks the armed action. An immediate action runs there
 * and then, while another travels as the completion of resetSwipe(), which slides everything back.
 * A file-wide pointer names the cell being swiped, and the steps and a running slide are kept per
 * cell. A new pan, a new reset or reuse of the cell first settles the slide still under way.
 */
#include "status/SwipableTableViewCell.h"

#include "app/ColourLayoutHelpers.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace nuvra::status {

namespace {
// Set when a pan begins and cleared when it ends. As a QPointer it also turns null if the cell is
// deleted in between, so a lost cell cannot block the others.
QPointer<SwipableTableViewCell> currentSwipingCell;
} // namespace

// ---- small views -------------------------------------------------------------------------------

SwipeActionIconView::SwipeActionIconView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SwipeActionIconView::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

void SwipeActionIconView::setOpacity(qreal opacity) {
    opacity_ = opacity;
    update();
}

// The size is taken in device-independent pixels and scaled before centring, so a pulse grows the
// icon evenly around its middle. A 40 pixel icon at scale 1.3 becomes 52 wide and, in a view 70
// wide, starts at (70 - 52) / 2 = 9.
void SwipeActionIconView::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity_);
    const QSizeF size = pixmap_.deviceIndependentSize() * app::pulseScale(this);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawPixmap(target, pixmap_, QRectF(pixmap_.rect()));
}

ColorFillView::ColorFillView(QWidget* parent) : QWidget(parent) {}

void ColorFillView::setColor(const QColor& color) {
    color_ = color;
    update();
}

// Fills just the exposed rectangle. Until setColor() is called the colour is invalid and nothing
// is painted, so whatever lies behind shows through.
void ColorFillView::paintEvent(QPaintEvent* event) {
    if (!color_.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), color_);
}

// ---- the cell ----------------------------------------------------------------------------------

SwipableTableViewCell::SwipableTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(reuseIdentifier, parent),
      contentView_(new CellContentView(this)),
      panRecognizer_(nullptr),
      swipeBackground_(new ColorFillView(this)),
      leftSwipeArea_(new ColorFillView(this)),
      leftActionIcon_(new SwipeActionIconView(leftSwipeArea_)),
      rightSwipeArea_(new ColorFillView(this)),
      rightActionIcon_(new SwipeActionIconView(rightSwipeArea_)) {
    // From back to front: background, right area, left area, content.
    rightSwipeArea_->lower();
    leftSwipeArea_->stackUnder(contentView_);
    rightSwipeArea_->stackUnder(leftSwipeArea_);
    swipeBackground_->stackUnder(rightSwipeArea_);
    swipeBackground_->hide();
    leftSwipeArea_->hide();
    rightSwipeArea_->hide();

    panRecognizer_ = new SwipableTableViewCellRecognizer(this);
    panRecognizer_->isEnabled = [this] { return swipeActionsEnabled_; };
    panRecognizer_->shouldBegin = [this](const SwipableTableViewCellRecognizer& recognizer) {
        return shouldBeginPan(recognizer);
    };
    panRecognizer_->action = [this](const SwipableTableViewCellRecognizer& recognizer) { handlePan(recognizer); };

    applyResetPositions();
    // A virtual call made during construction reaches this class's own empty lists, not a
    // subclass's overrides. Swiping therefore stays off until the subclass loads its actions
    // itself.
    loadSwipeActions();
}

// Clears the shared pointer first, so swipingCell() does not hand out a cell that is already being
// torn down.
SwipableTableViewCell::~SwipableTableViewCell() {
    if (currentSwipingCell == this)
        currentSwipingCell.clear();
}

SwipableTableViewCell* SwipableTableViewCell::swipingCell() {
    return currentSwipingCell.data();
}

// Also recomputes the enabled flag, which overwrites whatever setSwipeActionsEnabled() had set
// before.
void SwipableTableViewCell::loadSwipeActions() {
    leftActions_ = leftSwipeActions();
    rightActions_ = rightSwipeActions();
    swipeActionsEnabled_ = !leftActions_.empty() || !rightActions_.empty();
}

void SwipableTableViewCell::reloadSwipeActions() {
    loadSwipeActions();
}

bool SwipableTableViewCell::shouldBeginPan(const SwipableTableViewCellRecognizer& recognizer) const {
    if (!swipeActionsEnabled_)
        return false;
    const QPointF t = recognizer.translation();
    // A drag at exactly 45 degrees counts as vertical and is refused, which leaves it to the list.
    // A drag of 9 across and 2 down passes.
    if (std::abs(t.y()) >= std::abs(t.x()))
        return false;
    // The start position decides for both directions: a drag from x = 39 is refused even when it
    // goes left, one from x = 40 is accepted.
    return recognizer.startLocation().x() >= kLeftEdgeDeadZone;
}

void SwipableTableViewCell::handlePan(const SwipableTableViewCellRecognizer& recognizer) {
    if (currentSwipingCell && currentSwipingCell != this)
        return;
    const qreal x = recognizer.translation().x();
    switch (recognizer.state()) {
    case SwipableTableViewCellRecognizer::State::Began:
        currentSwipingCell = this;
        // A slide still running from an earlier swipe would fight the pan over the content
        // position. Stopping it also runs the action that was waiting for its end.
        stopResetAnimation(true);
        feedback_.emplace(FeedbackGenerator::Style::RigidImpact);
        feedback_->prepare();
        // The recogniser has already travelled its slop by now. Subtracting that distance makes
        // the content start from 0 instead of jumping: begun at 9, a translation of 84 gives a dx
        // of 75.
        panStartPoint_ = x;
        break;
    case SwipableTableViewCellRecognizer::State::Changed:
        if (currentSwipingCell == this)
            panChanged(x - panStartPoint_);
        break;
    case SwipableTableViewCellRecognizer::State::Cancelled:
    case SwipableTableViewCellRecognizer::State::Failed:
        if (currentSwipingCell == this)
            panEnded(true);
        break;
    // Ended arrives here and is the one outcome that lets an armed action run.
    default:
        if (currentSwipingCell == this)
            panEnded(false);
        break;
    }
}

// Works out the step from the distance: -1 means this side is untouched, 0 that it is revealed
// with nothing armed, and n that action n - 1 is armed. With two actions, a dx of 150 gives 150 /
// 70 = 2 and arms the second; 300 would give 4 and is held at 2.
void SwipableTableViewCell::panChanged(qreal dx) {
    const bool right = dx > 0;
    // A fast drag may jump several steps in one event; past the last action the last stays armed.
    const int step = std::min(int(std::abs(dx)) / kSwipeAreaWidth, int((right ? leftActions_ : rightActions_).size()));
    // The other side is set back to -1 on every move, so a drag that crosses the start point
    // disarms what it had armed there. panEnded() depends on at most one side being armed.
    int& current = right ? currentLeftAction_ : currentRightAction_;
    (right ? currentRightAction_ : currentLeftAction_) = -1;
    const std::vector<Action>& actions = right ? leftActions_ : rightActions_;
    SwipeActionIconView* icon = right ? leftActionIcon_ : rightActionIcon_;
    // A side without actions keeps the content at 0, so nothing is revealed in that direction.
    if (actions.empty()) {
        current = -1;
        setContentX(0);
        return;
    }
    // The icon follows the edge of the content until it fills its area, then stays. A dx of 30
    // puts the left icon at -40 and 70 or more puts it at 0; a dx of -30 puts the right icon at
    // 40.
    const int iconX = right ? int(std::min(dx - kSwipeAreaWidth, 0.0)) : int(std::max(dx + kSwipeAreaWidth, 0.0));
    icon->move(iconX, icon->y());
    // Acts on a change of step only, so feedback and pulse come once per step and not with every
    // mouse move. Dragging back from step 2 to 1 counts as a change too.
    if (step != current) {
        current = step;
        if (step >= 1) {
            icon->setOpacity(1.0);
            if (feedback_)
                feedback_->play();
            icon->setPixmap(actions[size_t(step - 1)].icon);
            app::pulse(icon, 1.0, 1.3, 0.1);
        } else {
            // Below the first step the icon of the first action is shown dimmed, as a preview of
            // what a longer drag would arm.
            icon->setOpacity(0.6);
            icon->setPixmap(actions.front().icon);
        }
    }
    setContentX(int(std::lround(dx)));
}

void SwipableTableViewCell::panEnded(bool cancelled) {
    // Holds a copy of the action, because resetSwipe() clears the steps and the lists may be
    // reloaded before the callback runs.
    std::optional<Action> selected;
    if (!cancelled) {
        // Steps 0 and -1 give the indexes -1 and -2 and so select nothing.
        if (currentLeftAction_ - 1 >= 0 && currentLeftAction_ - 1 < int(leftActions_.size()))
            selected = leftActions_[size_t(currentLeftAction_ - 1)];
        else if (currentRightAction_ - 1 >= 0 && currentRightAction_ - 1 < int(rightActions_.size()))
            selected = rightActions_[size_t(currentRightAction_ - 1)];
    }
    if (selected && selected->immediate) {
        if (selected->callback)
            selected->callback();
        selected.reset();
    }
    feedback_.reset();
    currentSwipingCell.clear();
    // The completion ignores its flag: a chosen action runs whether the slide finishes or is cut
    // short.
    resetSwipe(true, [selected](bool) {
        if (selected && selected->callback)
            selected->callback();
    });
}

void SwipableTableViewCell::setContentX(int x) {
    contentView_->move(x, 0);
    // During a slide back x may already round to 0 while an icon is still moving, so the areas
    // stay visible until the animation pointer is cleared.
    const bool revealed = x != 0 || resetAnimation_;
    swipeBackground_->setVisible(revealed);
    leftSwipeArea_->setVisible(revealed);
    rightSwipeArea_->setVisible(revealed);
}

// The icons are children of their areas and are clipped to them, so an offset of one full area
// width hides them. Callers clear resetAnimation_ first, or setContentX() would leave the areas
// visible.
void SwipableTableViewCell::applyResetPositions() {
    setContentX(0);
    leftActionIcon_->move(-kSwipeAreaWidth, leftActionIcon_->y());
    rightActionIcon_->move(kSwipeAreaWidth, rightActionIcon_->y());
}

void SwipableTableViewCell::stopResetAnimation(bool runCompletion) {
    if (!resetAnimation_)
        return;
    QVariantAnimation* animation = resetAnimation_;
    resetAnimation_.clear();
    animation->disconnect(this);
    animation->stop();
    animation->deleteLater();
    // The member is emptied before the call, so a completion that starts another reset can store
    // its own without losing it.
    auto completion = std::exchange(resetCompletion_, {});
    if (runCompletion && completion)
        completion(false);
}

// The steps are cleared before an earlier slide is stopped, so a completion run by that stop
// already sees no armed action. Without animation the new completion runs before this returns.
void SwipableTableViewCell::resetSwipe(bool animated, std::function<void(bool)> completion) {
    currentLeftAction_ = -1;
    currentRightAction_ = -1;
    stopResetAnimation(true);
    if (!animated) {
        applyResetPositions();
        if (completion)
            completion(true);
        return;
    }
    // The slide starts from the current positions, wherever the pan left them.
    const int fromContent = contentView_->x();
    const int fromLeft = leftActionIcon_->x();
    const int fromRight = rightActionIcon_->x();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(kResetDurationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Both members are set before start(), since setContentX() reads resetAnimation_ from the
    // first value on.
    resetAnimation_ = animation;
    resetCompletion_ = std::move(completion);
    connect(animation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
        const double t = value.toDouble();
        // Rounded linear mix over the eased progress: from 100 to 0 at t = 0.25 gives 75.
        auto mix = [t](int from, int to) { return int(std::lround(from + (to - from) * t)); };
        leftActionIcon_->move(mix(fromLeft, -kSwipeAreaWidth), leftActionIcon_->y());
        rightActionIcon_->move(mix(fromRight, kSwipeAreaWidth), rightActionIcon_->y());
        setContentX(mix(fromContent, 0));
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        if (resetAnimation_ != animation)
            return;
        resetAnimation_.clear();
        animation->deleteLater();
        applyResetPositions();
        if (auto completion = std::exchange(resetCompletion_, {}))
            completion(true);
    });
    animation->start();
}

void SwipableTableViewCell::prepareForReuse() {
    kit::TableViewCell::prepareForReuse();
    // Cancelling goes through panEnded(), which starts an animated reset. The stop and the reset
    // positions below then finish it at once, so the next row does not appear half slid.
    if (currentSwipingCell == this)
        panRecognizer_->cancel();
    currentLeftAction_ = -1;
    currentRightAction_ = -1;
    // An action chosen just before the row went away still runs.
    stopResetAnimation(true);
    applyResetPositions();
}

void SwipableTableViewCell::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    swipeBackground_->setColor(theme.secondaryBackground());
    setSelectionColor(theme.tableCellSelection());
    setBackgroundColor(theme.mainBackground());
    leftSwipeArea_->setColor(theme.mediaPreviewBackground());
    rightSwipeArea_->setColor(theme.mediaPreviewBackground());
}

void SwipableTableViewCell::shownBackgroundChanged(const QColor& shown) {
    // The content covers the cell: it shows the selection in the cell's place.
    contentView_->setBackgroundColor(shown.isValid() ? shown : backgroundColor());
}

void SwipableTableViewCell::resizeEvent(QResizeEvent* event) {
    kit::TableViewCell::resizeEvent(event);
    layoutSwipeViews();
}

// The x of the content and of the icons is kept, so a resize during a pan or a slide does not
// disturb it. Icons are centred vertically: a height of 100 puts them at y = 15.
void SwipableTableViewCell::layoutSwipeViews() {
    const int w = width();
    const int h = height();
    contentView_->setGeometry(contentView_->x(), 0, w, h);
    swipeBackground_->setGeometry(0, 0, w, h);
    leftSwipeArea_->setGeometry(0, 0, kSwipeAreaWidth, h);
    rightSwipeArea_->setGeometry(w - kSwipeAreaWidth, 0, kSwipeAreaWidth, h);
    const int iconY = (h - kSwipeAreaWidth) / 2;
    leftActionIcon_->setGeometry(leftActionIcon_->x(), iconY, kSwipeAreaWidth, kSwipeAreaWidth);
    rightActionIcon_->setGeometry(rightActionIcon_->x(), iconY, kSwipeAreaWidth, kSwipeAreaWidth);
}

} // namespace nuvra::status
