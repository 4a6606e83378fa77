#include "status/UserTableViewCell.h"

#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/UserDescriptionText.h"

namespace nuvra::status {

namespace {
constexpr int kAvatarSide = 48;
constexpr int kTextX = 16 + kAvatarSide + 8;
} // namespace

UserTableViewCell::UserTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(reuseIdentifier, parent),
      avatar(new AvatarView(this)),
      name(new ElidedLabel(this)),
      screenName(new ElidedLabel(this)),
      followersCount(new QLabel(this)),
      desc(new kit::RichTextView(this)) {
    descAttributes_.font = systemFont(15);
    descAttributes_.lineSpacing = 1.5;
    routeStatusTextLinks(
        desc, this,
        [this](const StatusLink& link) {
            if (auto* delegate = this->delegate())
                delegate->didSelectLink(link);
        },
        [this](const StatusLink& link, const QPoint& point) {
            if (auto* delegate = this->delegate())
                delegate->didLongPressLink(link, desc, point);
        });
    // The row has no context menu of its own: a secondary click on a description link asks for
    // the link's menu the way a held press does.
    desc->setContextClickLongPresses(true);
    registerForThemeChanges();
    registerForTextSizeChanges();
}

QString UserTableViewCell::followersText(qint64 count, const QLocale& locale) {
    if (count == 1)
        return QStringLiteral("One follower");
    if (count == 0)
        return QStringLiteral("No followers");
    return locale.toString(count) + QStringLiteral(" followers");
}

void UserTableViewCell::configure(const model::User& user) {
    if (auto description = attributedDescription(user, descAttributes_)) {
        desc->setAttributedText(std::move(*description));
        desc->show();
    } else {
        desc->hide();
    }
    name->setText(user.name());
    screenName->setText(QLatin1Char('@') + user.screenName());
    avatar->setImage(user);
    followersCount->setText(followersText(user.followersCount(), locale()));
    resizeEvent(nullptr);
}

UserTableViewCell::Frames UserTableViewCell::framesFor(int width) const {
    Frames frames;
    const int textWidth = std::max(1, width - kTextX - 8);
    frames.avatar = QRect(16, 12, kAvatarSide, kAvatarSide);
    const int nameHeight = name->lineHeight();
    frames.name = QRect(kTextX, 12, std::min(textWidth, name->naturalWidth()), nameHeight);
    const int screenNameHeight = screenName->lineHeight();
    frames.screenName = QRect(kTextX, frames.name.bottom() + 1 + 2, textWidth, screenNameHeight);
    int y = frames.screenName.bottom() + 1 + 8;
    if (!desc->isHidden()) {
        const int descHeight = desc->heightForWidth(textWidth);
        frames.desc = QRect(kTextX, y, textWidth, descHeight);
        y += descHeight + 8;
    }
    frames.followers = QRect(kTextX, y, textWidth, followersCount->sizeHint().height());
    frames.height = std::max(frames.avatar.bottom() + 1, frames.followers.bottom() + 1) + 12;
    return frames;
}

int UserTableViewCell::preferredHeight(int width) const {
    return framesFor(width).height;
}

void UserTableViewCell::resizeEvent(QResizeEvent*) {
    const Frames frames = framesFor(width());
    avatar->setGeometry(frames.avatar);
    name->setGeometry(frames.name);
    screenName->setGeometry(frames.screenName);
    if (!desc->isHidden())
        desc->setGeometry(frames.desc);
    followersCount->setGeometry(frames.followers);
}

void UserTableViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    setSelectionColor(theme.tableCellSelection());
    setBackgroundColor(theme.mainBackground());
    desc->setLinkColor(tint);
    desc->setActiveLinkColor(mutedTint);
    setTextColor(screenName, theme.secondaryTextColor());
    setTextColor(followersCount, theme.secondaryTextColor());
    setTextColor(name, theme.primaryTextColor());
    descAttributes_.foreground = theme.primaryTextColor();
    if (!desc->attributedText().text().isEmpty())
        restyleStatusText(desc, descAttributes_);
}

void UserTableViewCell::onTextSizeChange(double size) {
    descAttributes_.font = systemFont(15 + size);
    if (!desc->attributedText().text().isEmpty())
        restyleStatusText(desc, descAttributes_);
    name->setTextFont(systemFont(16 + size, QFont::Bold));
    screenName->setTextFont(systemFont(15 + size));
    followersCount->setFont(systemFont(15 + size));
    resizeEvent(nullptr);
}

} // namespace nuvra::status
