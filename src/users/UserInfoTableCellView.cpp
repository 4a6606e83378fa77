/*
 * Shows a user's description, location and website as rows stacked from the top, leaving out the
 * empty ones. One routine, layoutFor, both measures and places the rows, so the height given to
 * the table matches what is drawn. The text attributes of the description are shared state: theme
 * and text size changes update them, and configure builds the description from them.
 */
#include "users/UserInfoTableCellView.h"

#include "kit/PaletteColors.h"
#include "kit/PlainTextLabel.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/UserDescriptionText.h"

namespace nuvra::users {

namespace {
constexpr int kInset = 16;
constexpr int kTop = 8;
constexpr int kSpacing = 8;
} // namespace

UserInfoTableCellView::UserInfoTableCellView()
    : kit::TableViewCell(QString(kIdentifier)),
      desc_(new kit::RichTextView(this)),
      location_(new kit::PlainTextLabel(this)),
      website_(new QPushButton(this)) {
    descAttributes_.font = status::systemFont(16);
    descAttributes_.lineSpacing = 1.5;
    location_->setWordWrap(true);
    // Clicks on the location pass through to the cell beneath.
    location_->setAttribute(Qt::WA_TransparentForMouseEvents);
    website_->setFlat(true);
    website_->setCursor(Qt::PointingHandCursor);
    website_->setAccessibleName(tr("Website"));
    // No side padding and left alignment, so the button's text starts at the same edge as the rows
    // above.
    website_->setStyleSheet(QStringLiteral("text-align: left; padding: 1px 0px; border: none;"));
    connect(website_, &QPushButton::clicked, this, [this] {
        // The callbacks are public members set after construction, so each is checked when it
        // fires.
        if (onWebsite)
            onWebsite();
    });
    status::routeStatusTextLinks(
        desc_, this,
        [this](const status::StatusLink& link) {
            if (onLink)
                onLink(link);
        },
        [this](const status::StatusLink& link, const QPoint& point) {
            if (onLongPressLink)
                onLongPressLink(link, desc_, point);
        });
    desc_->setContextClickLongPresses(true);
    // The bio's row opens nothing: its links are the keyboard's to reach.
    desc_->setLinksTakeFocus(true);
    registerForThemeChanges();
    registerForTextSizeChanges();
}

void UserInfoTableCellView::configure(const model::User& user) {
    if (std::optional<kit::AttributedText> text = status::attributedDescription(user, descAttributes_)) {
        desc_->setAttributedText(std::move(*text));
        desc_->show();
    } else {
        desc_->hide();
    }
    const std::optional<QString> location = user.location();
    // The text is cleared as well as hidden, so a reused cell does not keep the last user's
    // location.
    location_->setText(location.value_or(QString()));
    location_->setVisible(location && !location->isEmpty());
    const std::optional<QString> website = user.displayUrl();
    website_->setText(website.value_or(QString()));
    website_->setVisible(website && !website->isEmpty());
    // A reused cell may keep its size and get no resize event, so the rows are placed here too.
    layoutFor(width(), true);
}

// With heights of 48 and 20 and no website: 8 + 48 + 8 + 20 + 8 = 92. Spacing goes only between
// shown rows; with none shown the height is 16.
int UserInfoTableCellView::layoutFor(int width, bool place) const {
    // A width of 320 leaves 288 for text; the lower bound keeps it positive for cells of 32 or
    // less.
    const int textWidth = std::max(1, width - 2 * kInset);
    int y = kTop;
    bool first = true;
    const auto row = [&](QWidget* widget, int height) {
        // isHidden tells only an explicit hide, so measuring also works before the cell itself is
        // on screen, when isVisible would be false for every row.
        if (widget->isHidden())
            return;
        if (!first)
            y += kSpacing;
        first = false;
        if (place)
            widget->setGeometry(kInset, y, textWidth, height);
        y += height;
    };
    row(desc_, desc_->isHidden() ? 0 : desc_->heightForWidth(textWidth));
    row(location_, location_->heightForWidth(textWidth));
    row(website_, website_->sizeHint().height());
    return y + kTop;
}

int UserInfoTableCellView::preferredHeight(int width) const {
    return layoutFor(width, false);
}

void UserInfoTableCellView::resizeEvent(QResizeEvent*) {
    layoutFor(width(), true);
}

void UserInfoTableCellView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    setBackgroundColor(theme.mainBackground());
    desc_->setLinkColor(tint);
    desc_->setActiveLinkColor(mutedTint);
    descAttributes_.foreground = theme.primaryTextColor();
    // The attributes are updated first because the restyling reads them. Before the first
    // configure there is no text to restyle.
    if (!desc_->attributedText().text().isEmpty())
        status::restyleStatusText(desc_, descAttributes_);
    kit::setPaletteColors(website_, {{QPalette::ButtonText, tint}});
    kit::setPaletteColors(location_, {{QPalette::WindowText, theme.secondaryTextColor()}});
}

// The size is an offset from 16, not a running sum: 2 gives 18, and 0 goes back to 16.
void UserInfoTableCellView::onTextSizeChange(double size) {
    descAttributes_.font = status::systemFont(16 + size);
    location_->setFont(status::systemFont(16 + size));
    website_->setFont(status::systemFont(16 + size));
}

} // namespace nuvra::users
