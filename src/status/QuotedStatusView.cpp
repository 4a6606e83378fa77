#include "status/QuotedStatusView.h"

#include "status/MediaProportions.h"
#include "status/RoundedBackground.h"
#include "status/StatusCellLayout.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"

#include <QBoxLayout>

namespace nuvra::status {

QuotedStatusView::QuotedStatusView(QWidget* parent)
    : QWidget(parent), avatar(new AvatarView(this)), name(new QLabel(this)), screenName(new QLabel(this)),
      text(new platform::RichTextView(this)), inReplyTo(new InReplyToView(this)), iv(new StatusMediaView(this)) {
    textAttributes_.foreground = Qt::red;
    textAttributes_.lineSpacing = 1.5;
    compact_ = currentStatusCellLayout() == StatusCellLayout::compact;
    if (compact_)
        layoutCompact();
    else
        layoutRegular();
    text->setMaximumLineCount(0);
    // Clicks on the text are the box's owner's, not links.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    iv->singleImageDisplayMode = StatusMediaView::DisplayMode::fill;
    registerForThemeChanges();
    registerForTextSizeChanges();
}

QWidget* QuotedStatusView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    avatar->setParent(header);
    avatar->setFixedSize(20, 20);
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    name->setParent(header);
    row->addWidget(name);
    row->addSpacing(4);
    screenName->setParent(header);
    screenName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(screenName, 1);
    return header;
}

void QuotedStatusView::layoutRegular() {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(4);
    stack->addWidget(buildHeader());
    stack->addSpacing(4); // 8 after the header
    stack->addWidget(inReplyTo);
    stack->addWidget(text);
    stack->addWidget(iv);
    iv->setHeightForWidthRatio(defaultMediaAspectRatio);
}

void QuotedStatusView::layoutCompact() {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(6);
    stack->addWidget(buildHeader());
    stack->addWidget(inReplyTo);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(text, 1, Qt::AlignTop);
    iv->setFixedSize(70, 70);
    row->addWidget(iv, 0, Qt::AlignTop);
    stack->addLayout(row);
}

void QuotedStatusView::setImageDelegate(StatusMediaViewDelegate* delegate) {
    iv->setDelegate(delegate);
}

platform::AttributedText QuotedStatusView::colouredText(const model::Status& status) const {
    platform::AttributedText result(status.displayText(), textAttributes_);
    auto colour = [&](const auto& entities) {
        for (const auto& entity : entities)
            if (entity.isDisplayEntity())
                result.addForeground(int(entity.start()), int(entity.end()), highlightColor_);
    };
    colour(status.hashtagEntities());
    colour(status.userMentionEntities());
    colour(status.urlEntities());
    return result;
}

void QuotedStatusView::configure(const model::Status& status) {
    const model::User user = status.user();
    avatar->setImage(user);
    text->setAttributedText(colouredText(status));
    name->setText(user.isNull() ? QString() : user.name());
    screenName->setText(QLatin1Char('@') + (user.isNull() ? QString() : user.screenName()));
    inReplyTo->setHidden(!inReplyTo->label()->configure(status));
    const auto media = status.mediaEntities();
    if (media.isEmpty()) {
        iv->clearImages();
        iv->hide();
    } else {
        iv->show();
        iv->configure(media);
    }
    updateGeometry();
}

void QuotedStatusView::reapplyTextAttributes() {
    if (!text->attributedText().text().isEmpty())
        restyleStatusText(text, textAttributes_);
}

void QuotedStatusView::onThemeChange(const Theme& theme, const QColor& tint, const QColor&) {
    highlightColor_ = tint;
    background_ = theme.mediaPreviewBackground();
    setTextColor(screenName, theme.secondaryTextColor());
    setTextColor(name, theme.primaryTextColor());
    textAttributes_.foreground = theme.primaryTextColor();
    reapplyTextAttributes();
    update();
}

void QuotedStatusView::onTextSizeChange(double size) {
    textAttributes_.font = systemFont(15 + size);
    reapplyTextAttributes();
    name->setFont(systemFont(15 + size, QFont::Bold));
    screenName->setFont(systemFont(15 + size, QFont::Light));
}

void QuotedStatusView::paintEvent(QPaintEvent*) {
    paintRoundedBackground(this, background_);
}

} // namespace nuvra::status
