/*
 * Draws the sidebar's rows and turns mouse, keyboard and accessibility presses into callbacks.
 * Enter and leave events go through the virtual hovering, which sets the row's fill and, in
 * SidebarAddCell, also decides whether the add button shows. A press and its release change the
 * same fill, which paintEvent draws. Both row colours start as a translucent grey until
 * SidebarAddCell's onThemeChange replaces them; it also supplies the tint that the icon waits for.
 */
#include "layout/SidebarCells.h"

#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "status/StatusFonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace nuvra::layout {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

const QColor kSecondaryFill(120, 120, 128, 40);

} // namespace

SidebarHoverCell::SidebarHoverCell(QWidget* parent)
    : QWidget(parent), hoverColor_(kSecondaryFill), highlightColor_(kSecondaryFill) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // A row is chosen by a click, by Return or Space while it has the focus, and by its press.
    setFocusPolicy(Qt::TabFocus);
    // highlightable_ starts out true, so setHighlightable(true) on a new row returns early and
    // would never set the button role; it has to be set here.
    readAsButton();
}

void SidebarHoverCell::readAsButton() {
    kit::setAccessiblePress(this, QAccessible::PushButton, [this] {
        // Read when the press comes, so onSelect may be assigned or replaced after this
        // registration.
        if (onSelect)
            onSelect();
    });
}

void SidebarHoverCell::setHighlightable(bool highlightable) {
    if (highlightable == highlightable_)
        return;
    highlightable_ = highlightable;
    setFocusPolicy(highlightable ? Qt::TabFocus : Qt::NoFocus);
    if (highlightable)
        readAsButton();
    else
        kit::setAccessiblePress(this, QAccessible::Heading, {});
}

void SidebarHoverCell::keyPressEvent(QKeyEvent* event) {
    if (!kit::pressOnKey(event, onSelect))
        QWidget::keyPressEvent(event);
}

void SidebarHoverCell::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    focusWithinChanged();
}

void SidebarHoverCell::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    focusWithinChanged();
}

void SidebarHoverCell::setBackground(const QColor& color) {
    if (background_ == color)
        return;
    background_ = color;
    update();
}

void SidebarHoverCell::hovering(bool began) {
    isHovering_ = began;
    if (began)
        setBackground(hoverColor_);
    else
        setBackground(Qt::transparent);
}

void SidebarHoverCell::setHighlighted(bool highlighted) {
    isHighlighted_ = highlighted;
    if (highlighted)
        setBackground(highlightColor_);
    else if (isHovering_)
        setBackground(hoverColor_);
    else
        setBackground(Qt::transparent);
}

void SidebarHoverCell::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovering(true);
}

void SidebarHoverCell::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering(false);
}

void SidebarHoverCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A row that is not highlightable keeps its fill here, but mouseReleaseEvent still calls its
    // onSelect if one is set.
    if (highlightable_)
        setHighlighted(true);
    // Accepting the press makes this row the one that receives the release; an ignored press would
    // pass on to the parent.
    event->accept();
}

void SidebarHoverCell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The release arrives here even when the pointer was dragged off the row, so letting go
    // outside cancels the click.
    const bool inside = rect().contains(event->position().toPoint());
    if (isHighlighted_)
        setHighlighted(false);
    event->accept();
    // Called last, after the highlight is cleared, so nothing here touches the row once the
    // handler has run.
    if (inside && onSelect)
        onSelect();
}

void SidebarHoverCell::paintEvent(QPaintEvent*) {
    // The row with the focus shows as hovered.
    const QColor fill = background_.alpha() == 0 && hasFocus() ? hoverColor_ : background_;
    if (fill.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The fill stops 6 short of both sides: a row 220 wide is filled from 6 to 214.
    painter.drawRoundedRect(QRectF(rect()).adjusted(6, 0, -6, 0), 6, 6);
}

SidebarAddCell::SidebarAddCell(int leadingInset, bool withIcon, QWidget* parent)
    : SidebarHoverCell(parent), label_(new QLabel(this)), addButton_(new QToolButton(this)), secondaryText_(!withIcon) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leadingInset, 6, 12, 6);
    row->setSpacing(12);
    if (withIcon) {
        imageView_ = new QLabel(this);
        imageView_->setFixedSize(24, 24);
        imageView_->setAlignment(Qt::AlignCenter);
        row->addWidget(imageView_);
    }
    label_->setFont(status::systemFont(15));
    label_->setTextFormat(Qt::PlainText);
    // The title's own width is ignored, so a long one cannot widen the row; with the stretch of 1
    // it takes whatever the icon and button leave.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label_, 1);
    addButton_->setFixedSize(22, 22);
    addButton_->setIconSize(QSize(12, 12));
    addButton_->setAutoRaise(true);
    addButton_->setCursor(Qt::PointingHandCursor);
    addButton_->setToolTip(tr("Add column"));
    addButton_->setAccessibleName(tr("Add column"));
    addButton_->setFocusPolicy(Qt::NoFocus);
    addButton_->hide();
    row->addWidget(addButton_);
    setMinimumHeight(36);
    connect(addButton_, &QToolButton::clicked, this, [this] { didAdd(); });
    registerForThemeChanges();
}

// Enabling while the pointer is already over the row shows the button at once, without waiting for
// the next hover.
void SidebarAddCell::setAddEnabled(bool enabled) {
    addButton_->setEnabled(enabled);
    updateAddButton();
}

void SidebarAddCell::updateAddButton() {
    const bool shown = addButton_->isEnabled() && isHovering_;
    if (shown)
        applyAddButtonLook();
    addButton_->setVisible(shown);
}

// The sheet is empty before the first theme and once the look has been applied, so hovering again
// skips the work until onThemeChange fills it anew.
void SidebarAddCell::applyAddButtonLook() {
    if (addButtonSheet_.isEmpty())
        return;
    addButton_->setIcon(kit::Icons::icon(QStringLiteral("plus"), Qt::white));
    // A style sheet set again re-polishes the button even when its text is the same.
    if (addButton_->styleSheet() != addButtonSheet_)
        addButton_->setStyleSheet(addButtonSheet_);
    addButtonSheet_.clear();
}

void SidebarAddCell::setIconName(const QString& name) {
    iconName_ = name;
    updateIcon();
}

void SidebarAddCell::updateIcon() {
    // Drawn in the theme's tint: a name set before the cell's theme arrives is drawn with it.
    if (!imageView_ || !tint_.isValid())
        return;
    imageView_->setPixmap(kit::Icons::pixmap(iconName_, QSize(22, 22), tint_, devicePixelRatioF()));
}

void SidebarAddCell::didAdd() {
    if (onAdd)
        onAdd();
}

void SidebarAddCell::hovering(bool began) {
    // The base goes first because it sets isHovering_, which updateAddButton reads.
    SidebarHoverCell::hovering(began);
    updateAddButton();
}

void SidebarAddCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    tint_ = tint;
    updateIcon();
    status::setTextColor(label_, secondaryText_ ? theme.secondaryTextColor() : theme.primaryTextColor());
    highlightColor_ = withAlpha(tint, 0.3);
    hoverColor_ = withAlpha(mutedTint, 0.1);
    // The add button shows only under the pointer or the focus: a hidden one takes its look when
    // it is next shown, as re-polishing it for its style sheet costs more than all of its row.
    addButtonSheet_ =
        QStringLiteral("QToolButton { background: %1; border-radius: 11px; border: none; }").arg(mutedTint.name());
    // A button already on show would otherwise keep the old look until the next hover or enabling
    // change.
    if (addButton_->isVisible())
        applyAddButtonLook();
}

SidebarViewCell::SidebarViewCell(QWidget* parent) : SidebarAddCell(12, true, parent) {}

// The inset of 48 lines the title up with those of SidebarViewCell: 12 inset, 24 icon and 12
// spacing.
SidebarSecondaryViewCell::SidebarSecondaryViewCell(QWidget* parent) : SidebarAddCell(48, false, parent) {}

} // namespace nuvra::layout
