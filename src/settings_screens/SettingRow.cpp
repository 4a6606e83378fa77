/*
 * Shows one settings row: an icon, a title over an optional subtitle, and a mark at the trailing
 * edge. Accessory, role and named icon are stored by their setters and drawn by restyle(), which
 * waits until onThemeChange() has delivered a valid tint, so a row can be set up before its
 * colours are known. A left click, Return, Enter, Space and an accessibility press all end in
 * activated(); the row itself stores no setting and leaves the reaction to whoever listens.
 */
#include "settings_screens/SettingRow.h"

#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "status/StatusFonts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace nuvra::settings_screens {

namespace {
constexpr int settingRowHeight = 44;
constexpr int kIconSize = 22;
} // namespace

SettingRow::SettingRow(const QString& title, Accessory accessory, QWidget* parent)
    : kit::TableViewCell(QString(), parent),
      icon_(new QLabel(this)),
      title_(new QLabel(title, this)),
      subtitle_(new QLabel(this)),
      accessoryLabel_(new QLabel(this)),
      accessory_(accessory) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    // Pressed through the accessibility bus as by a click; a choice reads as checked or not.
    kit::setAccessiblePress(
        this, QAccessible::ListItem, [this] { emit activated(); },
        [this]() -> std::optional<bool> {
            // Disclosure and action rows are not choices, so they report no checked state at all
            // instead of "unchecked". Both members are read at each query, so later setRole() and
            // setAccessory() calls count.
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
    title_->setFont(status::systemFont(15));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setFont(status::systemFont(13));
    subtitle_->hide();
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    layout->addLayout(texts, 1);
    accessoryLabel_->setFixedWidth(kIconSize);
    accessoryLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(accessoryLabel_);
    // Registered after the labels and layout are built, because a theme change reaches restyle(),
    // which uses them.
    registerForThemeChanges();
}

QString SettingRow::title() const {
    return title_->text();
}

void SettingRow::setTitle(const QString& title) {
    title_->setText(title);
    setAccessibleName(title);
}

void SettingRow::setAccessory(Accessory accessory) {
    if (accessory_ == accessory)
        return;
    accessory_ = accessory;
    restyle();
}

void SettingRow::setRole(Role role) {
    role_ = role;
    restyle();
}

void SettingRow::setIconName(const QString& name, bool templateIcon) {
    iconName_ = name;
    templateIcon_ = templateIcon;
    icon_->setVisible(!name.isEmpty());
    restyle();
}

void SettingRow::setIcon(const QPixmap& pixmap) {
    // Forgetting the name keeps a later restyle() from painting the named icon over this pixmap.
    iconName_.clear();
    // The target is in device pixels: a pixmap with ratio 2 is fitted into 44 by 44, which shows
    // as 22 by 22.
    icon_->setPixmap(pixmap.scaled(QSize(kIconSize, kIconSize) * pixmap.devicePixelRatio(), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation));
    icon_->setVisible(!pixmap.isNull());
}

void SettingRow::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

int SettingRow::preferredHeight(int) const {
    // Asks isHidden(), not isVisible(): the latter is false until the window is shown, which would
    // give a row with a subtitle the short height.
    return subtitle_->isHidden() ? settingRowHeight : 56;
}

void SettingRow::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    tint_ = tint;
    primary_ = theme.primaryTextColor();
    secondary_ = theme.secondaryTextColor();
    setBackgroundColor(theme.mainBackground());
    setHoverColor(theme.tableCellSelection());
    setSelectionColor(theme.tableCellSelection());
    restyle();
}

void SettingRow::restyle() {
    if (!tint_.isValid())
        return;
    status::setTextColor(title_, role_ == Role::action ? tint_ : primary_);
    status::setTextColor(subtitle_, secondary_);
    const qreal ratio = devicePixelRatioF();
    if (!iconName_.isEmpty())
        icon_->setPixmap(
            kit::Icons::pixmap(iconName_, QSize(kIconSize, kIconSize), templateIcon_ ? tint_ : QColor(), ratio));
    // A label holds either text or a pixmap, and setting one drops the other, so no case has to
    // clear what the previous accessory left.
    switch (accessory_) {
    case Accessory::none: accessoryLabel_->clear(); break;
    case Accessory::checkmark:
        accessoryLabel_->setPixmap(kit::Icons::pixmap(QStringLiteral("checkmark.circle"), QSize(20, 20), tint_, ratio));
        break;
    case Accessory::disclosure:
        accessoryLabel_->setText(QStringLiteral("›"));
        accessoryLabel_->setFont(status::systemFont(20));
        status::setTextColor(accessoryLabel_, secondary_);
        break;
    }
    // The checkmark is a picture with nothing to read out, so it gets a name; the other cases
    // empty it again.
    accessoryLabel_->setAccessibleName(accessory_ == Accessory::checkmark ? tr("Selected") : QString());
}

void SettingRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return kit::TableViewCell::mousePressEvent(event);
    pressed_ = true;
    setSelected(true);
}

void SettingRow::mouseReleaseEvent(QMouseEvent* event) {
    // Without a recorded left press the release is not this row's click and goes to the base
    // class.
    if (event->button() != Qt::LeftButton || !pressed_)
        return kit::TableViewCell::mouseReleaseEvent(event);
    pressed_ = false;
    setSelected(false);
    // Letting go outside the row cancels the click, though the pressed look is already undone.
    if (rect().contains(event->position().toPoint()))
        emit activated();
}

void SettingRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: emit activated(); return;
    default: kit::TableViewCell::keyPressEvent(event);
    }
}

void SettingRow::enterEvent(QEnterEvent* event) {
    kit::TableViewCell::enterEvent(event);
    setHovered(true);
}

void SettingRow::leaveEvent(QEvent* event) {
    kit::TableViewCell::leaveEvent(event);
    setHovered(false);
}

void SettingRow::focusInEvent(QFocusEvent* event) {
    kit::TableViewCell::focusInEvent(event);
    // Keyboard focus borrows the hover colour to show where it is.
    setHovered(true);
}

void SettingRow::focusOutEvent(QFocusEvent* event) {
    kit::TableViewCell::focusOutEvent(event);
    // The highlight stays when focus leaves while the pointer is still over the row.
    setHovered(underMouse());
}

} // namespace nuvra::settings_screens
