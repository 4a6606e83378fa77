/*
 * Builds one suggestion's row from an avatar and two labels, placed by hand without a Qt layout.
 * configure fills them, preferredWidth measures the texts they hold at that moment, and
 * resizeEvent places them, so configure has to come before preferredWidth.
 */
#include "compose_screens/UserSuggestionCellView.h"

#include "kit/PlainTextLabel.h"
#include "status/AvatarView.h"

namespace nuvra::compose_screens {

UserSuggestionCellView::UserSuggestionCellView(QWidget* parent)
    : QWidget(parent),
      avatarView_(new status::AvatarView(this)),
      name_(new kit::PlainTextLabel(this)),
      screenName_(new kit::PlainTextLabel(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    avatarView_->setFixedSize(kAvatarSize, kAvatarSize);
    QFont nameFont = name_->font();
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::Medium);
    name_->setFont(nameFont);
    QFont screenNameFont = screenName_->font();
    screenNameFont.setPixelSize(14);
    screenNameFont.setWeight(QFont::Normal);
    screenName_->setFont(screenNameFont);
}

void UserSuggestionCellView::configure(const model::User& user) {
    screenName_->setText(QLatin1Char('@') + user.screenName());
    name_->setText(user.name());
    avatarView_->setImage(user);
}

int UserSuggestionCellView::preferredWidth() const {
    const int text = std::max(name_->fontMetrics().horizontalAdvance(name_->text()),
                              screenName_->fontMetrics().horizontalAdvance(screenName_->text()));
    // With a wider text of 100 pixels this gives 8 + 32 + 8 + 100 + 8 = 156, the same margins
    // resizeEvent lays out.
    return kMargin + kAvatarSize + kMargin + text + kMargin;
}

void UserSuggestionCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // In a cell 36 pixels high the middle is 18 and the avatar runs from 2 to 34.
    const int middle = height() / 2;
    avatarView_->move(kMargin, middle - kAvatarSize / 2);
    const int textLeft = kMargin + kAvatarSize + kMargin;
    // Below 56 pixels the margins and the avatar leave no room, and the width would go negative.
    const int textWidth = std::max(0, width() - textLeft - kMargin);
    const int nameHeight = name_->sizeHint().height();
    name_->setGeometry(textLeft, middle - nameHeight, textWidth, nameHeight);
    screenName_->setGeometry(textLeft, middle, textWidth, screenName_->sizeHint().height());
}

} // namespace nuvra::compose_screens
