/*
 * Covers a window with a child widget that paints the dimming and holds a panel with the content.
 * One number, offset_, says how far the panel is pushed down: the slides, the grabber drag and
 * window resizes change or reapply it through placePanel(), and paintEvent() derives the dimming
 * from it. present() brings it to 0; dismiss() takes it to the panel's height and then closes the
 * sheet, which emits closed() and deletes the sheet with its panel and content.
 */
#include "kit/BottomSheet.h"

#include "kit/AccessibleFactories.h"
#include "kit/Motion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace nuvra::kit {

namespace {

constexpr int kSideMargin = 0;
constexpr int kSheetContentMargin = 12;
constexpr int kSlideMs = 250;

// The panel: rounded top corners in the window colour, a grabber bar on top. Screens set their
// theme's colours on themselves, not on the window the sheet covers, so a content with colours of
// its own gives the panel its colours.
class SheetPanel : public QWidget {
public:
    SheetPanel(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // WA_SetPalette is set once setPalette() has been called on the content; otherwise the
        // panel's inherited palette is used.
        const QPalette& colours =
            content_ && content_->testAttribute(Qt::WA_SetPalette) ? content_->palette() : palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The shape reaches 12 pixels below the panel, so its lower rounded corners are cut off
        // and the bottom edge looks square.
        const QRectF area = QRectF(rect()).adjusted(0, 0, 0, BottomSheet::kCornerRadius);
        path.addRoundedRect(area, BottomSheet::kCornerRadius, BottomSheet::kCornerRadius);
        painter.fillPath(path, colours.color(QPalette::Window));
        QColor grabber = colours.color(QPalette::WindowText);
        grabber.setAlphaF(0.25);
        painter.setPen(Qt::NoPen);
        painter.setBrush(grabber);
        painter.drawRoundedRect(QRectF(width() / 2.0 - 18, 8, 36, 5), 2.5, 2.5);
    }

private:
    QPointer<QWidget> content_;
};

} // namespace

// The window must not be null, as it becomes the parent and is used at once. The layout makes the
// content a child of the panel, so it is destroyed with the sheet.
BottomSheet::BottomSheet(QWidget* content, QWidget* window) : QWidget(window), content_(content) {
    installAccessibleFactories();
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new SheetPanel(content, this);
    panel_->setObjectName(QStringLiteral("bottomSheetPanel"));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(kSheetContentMargin, kGrabberArea, kSheetContentMargin, kSheetContentMargin);
    if (content)
        layout->addWidget(content);
    // A child does not follow its parent's size by itself, so the sheet watches the window for
    // resizes.
    window->installEventFilter(this);
    setGeometry(window->rect());
    hide();
}

// A layout whose height does not depend on its width gives no positive value here, and the size
// hint is used. The cap leaves a tenth of the window as backdrop: at most 720 of 800.
int BottomSheet::panelHeight() const {
    const int wanted = panel_->layout()->totalHeightForWidth(width() - 2 * kSideMargin);
    const int height = wanted > 0 ? wanted : panel_->sizeHint().height();
    return std::min(height, this->height() * 9 / 10);
}

QRect BottomSheet::panelGeometry() const {
    return panel_->geometry();
}

void BottomSheet::placePanel(int offset) {
    // Negative offsets become 0, so dragging upwards cannot lift the panel off the bottom edge.
    offset_ = std::max(0, offset);
    const int height = panelHeight();
    panel_->setGeometry(kSideMargin, this->height() - height + offset_, width() - 2 * kSideMargin, height);
    // The backdrop's strength depends on offset_, so the sheet is repainted along with each move.
    update();
}

void BottomSheet::present() {
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // The keys start in the sheet, or where its content names its own start.
    if (content_ && content_->focusProxy())
        content_->setFocus();
    else
        setFocus();
    const int height = panelHeight();
    // Puts the panel just below the bottom edge before the slide begins, so it does not flash at
    // its resting place.
    placePanel(height);
    auto* slide = new QVariantAnimation(this);
    slide->setStartValue(height);
    slide->setEndValue(0);
    slide->setDuration(kSlideMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { placePanel(value.toInt()); });
    startAnimation(slide);
}

// Runs once per sheet, as the flag is not cleared again. The slide starts at offset_, so after a
// drag the panel goes on from where it was let go.
void BottomSheet::dismiss() {
    if (dismissing_)
        return;
    dismissing_ = true;
    auto* slide = new QVariantAnimation(this);
    slide->setStartValue(offset_);
    slide->setEndValue(panelHeight());
    slide->setDuration(kSlideMs);
    slide->setEasingCurve(QEasingCurve::InCubic);
    connect(slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { placePanel(value.toInt()); });
    connect(slide, &QVariantAnimation::finished, this, &QWidget::close);
    startAnimation(slide);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    // The backdrop dims with the panel's rise.
    const int height = std::max(1, panelHeight());
    // A panel 300 high that is pushed down by 150 gives 0.5 and an alpha of 45; the minimum height
    // of 1 above avoids a division by zero.
    const qreal shown = 1.0 - std::min(1.0, qreal(offset_) / height);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(90 * shown)));
}

// Presses on the panel arrive here as well, because a plain QWidget ignores them and Qt passes
// them to the parent in its coordinates. Only the panel's top 20 pixels start a drag.
void BottomSheet::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    pressedOnBackdrop_ = !panel_->geometry().contains(point);
    if (!pressedOnBackdrop_ && point.y() < panel_->geometry().top() + kGrabberArea)
        dragStartY_ = point.y();
}

void BottomSheet::mouseMoveEvent(QMouseEvent* event) {
    // The offset is the distance from the press: pressed at 510 and moved to 560, the panel sits
    // 50 lower.
    if (dragStartY_)
        placePanel(int(event->position().y()) - *dragStartY_);
}

void BottomSheet::mouseReleaseEvent(QMouseEvent* event) {
    if (dragStartY_) {
        dragStartY_.reset();
        // With a height of 300, an offset above 100 dismisses; otherwise the panel returns to rest
        // at once, without a slide.
        if (offset_ > panelHeight() / 3) {
            dismiss();
        } else {
            placePanel(0);
        }
        return;
    }
    // Both press and release must be on the backdrop, so a press that begins on the panel and ends
    // outside does not close the sheet.
    if (pressedOnBackdrop_ && !panel_->geometry().contains(event->position().toPoint()))
        dismiss();
    pressedOnBackdrop_ = false;
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The sheet still exists while closed() is emitted, since Qt deletes it later from the event loop.
// A direct close() comes here without the slide.
void BottomSheet::closeEvent(QCloseEvent* event) {
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    QWidget::closeEvent(event);
    emit closed();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Reapplying the current offset keeps a slide or drag where it was while the height is
        // worked out anew; the event still goes on to the window.
        placePanel(offset_);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nuvra::kit
