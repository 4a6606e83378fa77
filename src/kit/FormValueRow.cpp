/*
 * Draws a row of icon, title with optional subtitle, and accessory, and emits activated() on a
 * click, a key or a press through accessibility. The accessory, role and icon name are stored, and
 * restyle() derives the pixmaps and text colours from them. It does nothing until applyFormColors
 * has brought a valid tint, so those setters may be called earlier and show their effect then.
 * Activation does not change the check mark: whoever handles the signal calls setAccessory().
 */
#include "kit/FormValueRow.h"

#include "kit/Icons.h"
#include "kit/KitAccessibility.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace nuvra::kit {

namespace {
constexpr int kSingleLineHeight = 44;
constexpr int kIconSize = 22;
} // namespace

FormValueRow::FormValueRow(const QString& title, Accessory accessory, QWidget* parent)
    : FormRow(QString(), parent),
      icon_(new QLabel(this)),
      title_(new QLabel(title, this)),
      subtitle_(new QLabel(this)),
      accessoryLabel_(new QLabel(this)),
      accessory_(accessory) {
    // Lets both Tab and a click give the row the focus, without which keyPressEvent would get no
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    // Pressed through the accessibility bus as by a click; a choice reads as checked or not.
    setAccessiblePress(
        this, QAccessible::ListItem, [this] { emit activated(); },
        [this]() -> std::optional<bool> {
            // These rows are no choices, so they report no checked state at all. A plain row
            // without an accessory reads as unchecked. The state is read at each query, so a later
            // setAccessory() or setRole() needs no new registration.
            if (accessory_ == Accessory::disclosure || role_ == Role::action)
                return std::nullopt;
            return isChecked();
        });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(12);
    icon_->setFixedSize(kIconSize, kIconSize);
    icon_->hide();
    layout->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(formFont(15));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setFont(formFont(13));
    subtitle_->hide();
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    layout->addLayout(texts, 1);
    // The width stays taken while the label is empty, so the title does not shift when a check
    // mark comes or goes.
    accessoryLabel_->setFixedWidth(kIconSize);
    accessoryLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(accessoryLabel_);
}

QString FormValueRow::title() const {
    return title_->text();
}

void FormValueRow::setTitle(const QString& title) {
    title_->setText(title);
    setAccessibleName(title);
}

void FormValueRow::setAccessory(Accessory accessory) {
    if (accessory_ == accessory)
        return;
    accessory_ = accessory;
    restyle();
}

void FormValueRow::setRole(Role role) {
    role_ = role;
    restyle();
}

// An empty name hides the icon. The picture itself is made in restyle(), which knows the tint and
// the screen's pixel ratio.
void FormValueRow::setIconName(const QString& name, bool templateIcon) {
    iconName_ = name;
    templateIcon_ = templateIcon;
    icon_->setVisible(!name.isEmpty());
    restyle();
}

void FormValueRow::setIcon(const QPixmap& pixmap) {
    // With the name gone restyle() leaves this pixmap alone; otherwise the next change of colours
    // would draw the named icon over it.
    iconName_.clear();
    // The box is reckoned in device pixels to keep the icon sharp: at a ratio of 2 it is 44 by 44,
    // and a picture of 100 by 50 becomes 44 by 22.
    icon_->setPixmap(pixmap.scaled(QSize(kIconSize, kIconSize) * pixmap.devicePixelRatio(), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation));
    icon_->setVisible(!pixmap.isNull());
}

void FormValueRow::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

// Goes by the subtitle's own hidden flag, so the answer is right before the row is on screen. A
// form asks for it when the row is added and when the form is resized, so set the subtitle before
// adding the row.
int FormValueRow::preferredHeight(int) const {
    return subtitle_->isHidden() ? kSingleLineHeight : 56;
}

void FormValueRow::applyFormColors(const FormColors& colors) {
    tint_ = colors.tint;
    primary_ = colors.text;
    secondary_ = colors.secondaryText;
    setBackgroundColor(colors.rowBackground);
    setHoverColor(colors.selection);
    setSelectionColor(colors.selection);
    restyle();
}

void FormValueRow::restyle() {
    if (!tint_.isValid())
        return;
    setFormTextColor(title_, role_ == Role::action ? tint_ : primary_);
    setFormTextColor(subtitle_, secondary_);
    const qreal ratio = devicePixelRatioF();
    if (!iconName_.isEmpty())
        icon_->setPixmap(
            Icons::pixmap(iconName_, QSize(kIconSize, kIconSize), templateIcon_ ? tint_ : QColor(), ratio));
    // A QLabel holds either text or a pixmap, and setting one drops the other, so changing between
    // check mark and arrow needs no clearing first.
    switch (accessory_) {
    case Accessory::none: accessoryLabel_->clear(); break;
    case Accessory::checkmark:
        accessoryLabel_->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle"), QSize(20, 20), tint_, ratio));
        break;
    case Accessory::disclosure:
        accessoryLabel_->setText(QStringLiteral("›"));
        accessoryLabel_->setFont(formFont(20));
        setFormTextColor(accessoryLabel_, secondary_);
        break;
    }
    // The check mark is only a picture, so it gets a word for screen readers; the other
    // accessories take that word away again.
    accessoryLabel_->setAccessibleName(accessory_ == Accessory::checkmark ? tr("Selected") : QString());
}

void FormValueRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return FormRow::mousePressEvent(event);
    // Ties the release to a press that began on this row; a release without one goes to the base
    // class.
    pressed_ = true;
    setSelected(true);
}

void FormValueRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return FormRow::mouseReleaseEvent(event);
    pressed_ = false;
    setSelected(false);
    // Letting go outside the row cancels the click. The pressed look is already reset here, so a
    // slot finds the row at rest.
    if (rect().contains(event->position().toPoint()))
        emit activated();
}

void FormValueRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: emit activated(); return;
    default: FormRow::keyPressEvent(event);
    }
}

void FormValueRow::enterEvent(QEnterEvent* event) {
    FormRow::enterEvent(event);
    setHovered(true);
}

void FormValueRow::leaveEvent(QEvent* event) {
    FormRow::leaveEvent(event);
    setHovered(false);
}

// The hover colour also marks the focused row, so someone using the keyboard can see where they
// are.
void FormValueRow::focusInEvent(QFocusEvent* event) {
    FormRow::focusInEvent(event);
    setHovered(true);
}

void FormValueRow::focusOutEvent(QFocusEvent* event) {
    FormRow::focusOutEvent(event);
    // The highlight stays if the mouse is still over the row.
    setHovered(underMouse());
}

} // namespace nuvra::kit
