#pragma once

#include "app/ResponderTheme.h"
#include "kit/TableViewCell.h"
#include "status/CellContentView.h"
#include "status/FeedbackGenerator.h"
#include "status/SwipableTableViewCellRecognizer.h"

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <functional>
#include <optional>
#include <vector>

namespace nuvra::status {

// The icon of a swipe area: drawn centred, at an opacity, scaled while it pulses.
class SwipeActionIconView : public QWidget {
    Q_OBJECT
public:
    explicit SwipeActionIconView(QWidget* parent = nullptr);
    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const { return pixmap_; }
    void setOpacity(qreal opacity);
    qreal opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap pixmap_;
    qreal opacity_ = 1.0;
};

// A plain view filled with one colour.
class ColorFillView : public QWidget {
    Q_OBJECT
public:
    explicit ColorFillView(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// A table cell whose content can be dragged sideways to reveal an action area at either edge: a
// drag to the right shows the left actions, a drag to the left the right ones. Each further
// `swipeAreaWidth` of drag arms the next action of that side; releasing runs the armed action and
// slides the content back. A pan that is cancelled (Escape, or cancel() of the recogniser) runs
// nothing. Subclasses put their views into contentView() and offer actions by overriding
// leftSwipeActions() and rightSwipeActions(); with none, the cell never begins a swipe.
class SwipableTableViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    struct Action {
        QPixmap icon;
        std::function<void()> callback;
        // true: runs when the pan ends, before the slide back; false: when the slide back ends.
        bool immediate = false;
    };

    static constexpr int kSwipeAreaWidth = 70;
    // Drags that start this close to the left edge are left to others.
    static constexpr int kLeftEdgeDeadZone = 40;
    static constexpr int kResetDurationMs = 200;

    explicit SwipableTableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~SwipableTableViewCell() override;

    CellContentView* contentView() const { return contentView_; }
    SwipableTableViewCellRecognizer* panRecognizer() const { return panRecognizer_; }
    qreal panStartPoint() const { return panStartPoint_; }
    ColorFillView* swipeBackground() const { return swipeBackground_; }
    ColorFillView* leftSwipeArea() const { return leftSwipeArea_; }
    ColorFillView* rightSwipeArea() const { return rightSwipeArea_; }
    SwipeActionIconView* leftActionIcon() const { return leftActionIcon_; }
    SwipeActionIconView* rightActionIcon() const { return rightActionIcon_; }
    int currentLeftAction() const { return currentLeftAction_; }
    int currentRightAction() const { return currentRightAction_; }
    const std::vector<Action>& leftActions() const { return leftActions_; }
    const std::vector<Action>& rightActions() const { return rightActions_; }
    bool hasFeedback() const { return feedback_.has_value(); }
    bool swipeActionsEnabled() const { return swipeActionsEnabled_; }
    void setSwipeActionsEnabled(bool enabled) { swipeActionsEnabled_ = enabled; }

    // The cell whose pan is in progress; pans on every other cell are ignored meanwhile.
    static SwipableTableViewCell* swipingCell();

    // Reads the action lists again (for subclasses whose actions change).
    virtual void reloadSwipeActions();
    virtual std::vector<Action> leftSwipeActions() const { return {}; }
    virtual std::vector<Action> rightSwipeActions() const { return {}; }
    // Both steps back to none, the content back to 0 and the icons out of sight; the completion
    // receives whether the slide ran to its end.
    virtual void resetSwipe(bool animated, std::function<void(bool)> completion = {});
    bool isResetting() const { return resetAnimation_ != nullptr; }

    void prepareForReuse() override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    // Call at the end of the constructor of a subclass that overrides the action lists.
    void loadSwipeActions();
    virtual void handlePan(const SwipableTableViewCellRecognizer& recognizer);
    bool shouldBeginPan(const SwipableTableViewCellRecognizer& recognizer) const;
    void resizeEvent(QResizeEvent* event) override;
    void shownBackgroundChanged(const QColor& shown) override;
    void layoutSwipeViews();

private:
    void panChanged(qreal dx);
    void panEnded(bool cancelled);
    void setContentX(int x);
    void applyResetPositions();
    void stopResetAnimation(bool runCompletion);

    CellContentView* contentView_;
    SwipableTableViewCellRecognizer* panRecognizer_;
    qreal panStartPoint_ = 0;
    ColorFillView* swipeBackground_;
    ColorFillView* leftSwipeArea_;
    SwipeActionIconView* leftActionIcon_;
    int currentLeftAction_ = -1;
    std::vector<Action> leftActions_;
    ColorFillView* rightSwipeArea_;
    SwipeActionIconView* rightActionIcon_;
    int currentRightAction_ = -1;
    std::vector<Action> rightActions_;
    std::optional<FeedbackGenerator> feedback_;
    bool swipeActionsEnabled_ = true;

    QPointer<QVariantAnimation> resetAnimation_;
    std::function<void(bool)> resetCompletion_;
};

} // namespace nuvra::status
