/*
 * Shows who wrote a thread, when it began and how many tweets it has, in one row. configure()
 * fills the parts, then layoutParts() places them; a resize or a new text size places them again.
 * preferredHeight() adds up the same insets and gaps as layoutParts(), so a change to the spacing
 * has to be made in both.
 */
#include "detail/ThreadHeaderViewCell.h"

#include "kit/Icons.h"
#include "kit/PlainTextLabel.h"

#include <QLocale>

namespace nuvra::detail {

ThreadHeaderViewCell::ThreadHeaderViewCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(reuseIdentifier, parent),
      avatar_(new status::AvatarView(this)),
      name_(new kit::PlainTextLabel(this)),
      screenName_(new kit::PlainTextLabel(this)),
      timestamp_(new QLabel(this)),
      tweetCount_(new QLabel(this)),
      verifiedBadge_(new kit::ImageView(this)) {
    setObjectName(QStringLiteral("ThreadHeaderViewCell"));
    name_->setObjectName(QStringLiteral("threadAuthorName"));
    tweetCount_->setObjectName(QStringLiteral("threadTweetCount"));
    timestamp_->setObjectName(QStringLiteral("threadTimestamp"));
    verifiedBadge_->setPixmap(kit::Icons::icon(QStringLiteral("Verified Badge")).pixmap(kBadgeSize, kBadgeSize));
    verifiedBadge_->hide();
    registerForThemeChanges();
    registerForTextSizeChanges();
}

// Sets or hides each part on every call, because a reused cell would otherwise keep the previous
// content. A null user gives an empty name, a bare "@", no badge and no image.
void ThreadHeaderViewCell::configure(const model::User& user, const std::optional<QDateTime>& date, int count) {
    name_->setText(user.isNull() ? QString() : user.name());
    screenName_->setText(QLatin1Char('@') + (user.isNull() ? QString() : user.screenName()));
    verifiedBadge_->setVisible(!user.isNull() && user.verified());
    if (user.isNull())
        avatar_->setImage(std::optional<QString>());
    else
        avatar_->setImage(user);
    if (date) {
        const QLocale locale;
        timestamp_->setText(tr("Posted %1").arg(locale.toString(date->toLocalTime(), QLocale::ShortFormat)));
        timestamp_->show();
    } else {
        timestamp_->hide();
    }
    tweetCount_->setText(tr("%1 tweets").arg(count));
    tweetCount_->setAccessibleName(tweetCount_->text());
    layoutParts();
}

// The width plays no part, as the parts take their heights from size hints. With name and screen
// name 20 and 18 high, the 48 of the avatar wins: 12 + 48 + 6, then 16 + 6 for a timestamp, 16 for
// the count and 12 gives 116.
int ThreadHeaderViewCell::preferredHeight(int) const {
    const int nameRows = std::max(kAvatarSize, name_->sizeHint().height() + screenName_->sizeHint().height());
    // isHidden() reads the label's own flag, set in configure(). isVisible() would also be false
    // while the cell is not on screen, and the height would then miss this line.
    const int timestampHeight = timestamp_->isHidden() ? 0 : timestamp_->sizeHint().height() + 6;
    return kInset + nameRows + 6 + timestampHeight + tweetCount_->sizeHint().height() + kInset;
}

void ThreadHeaderViewCell::resizeEvent(QResizeEvent* event) {
    kit::TableViewCell::resizeEvent(event);
    layoutParts();
}

void ThreadHeaderViewCell::layoutParts() {
    const int left = kInset + kAvatarSize + 8;
    const int textWidth = std::max(0, width() - left - kInset);
    avatar_->setGeometry(kInset, kInset, kAvatarSize, kAvatarSize);
    const int nameHeight = name_->sizeHint().height();
    // Room for the badge is kept even when it is hidden. In a cell 320 wide the text starts at 68
    // and has 240, so the name gets at most 240 - 18 - 4 = 218 and the badge still fits beside it.
    const int nameWidth = std::min(name_->sizeHint().width(), std::max(0, textWidth - kBadgeSize - 4));
    name_->setGeometry(left, kInset, nameWidth, nameHeight);
    verifiedBadge_->setGeometry(left + nameWidth + 4, kInset + (nameHeight - kBadgeSize) / 2, kBadgeSize, kBadgeSize);
    screenName_->setGeometry(left, kInset + nameHeight, textWidth, screenName_->sizeHint().height());
    int y = kInset + std::max(kAvatarSize, nameHeight + screenName_->sizeHint().height()) + 6;
    if (!timestamp_->isHidden()) {
        timestamp_->setGeometry(kInset, y, std::max(0, width() - 2 * kInset), timestamp_->sizeHint().height());
        y += timestamp_->sizeHint().height() + 6;
    }
    tweetCount_->setGeometry(kInset, y, std::max(0, width() - 2 * kInset), tweetCount_->sizeHint().height());
}

void ThreadHeaderViewCell::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    setBackgroundColor(theme.mainBackground());
    QPalette primary = name_->palette();
    primary.setColor(QPalette::WindowText, theme.primaryTextColor());
    name_->setPalette(primary);
    QPalette secondary = screenName_->palette();
    secondary.setColor(QPalette::WindowText, theme.secondaryTextColor());
    for (QLabel* label : {screenName_, timestamp_, tweetCount_})
        label->setPalette(secondary);
}

// The given size is added to the base sizes: 2 makes the name 18 points and the rest 17. The size
// hints change with the fonts, hence the new layout at the end.
void ThreadHeaderViewCell::onTextSizeChange(double size) {
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(16 + size);
    name_->setFont(bold);
    QFont plain = font();
    plain.setPointSizeF(15 + size);
    for (QLabel* label : {screenName_, timestamp_, tweetCount_})
        label->setFont(plain);
    layoutParts();
}

} // namespace nuvra::detail
