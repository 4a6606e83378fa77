#include "status/QuotedStatusView.h"

#include "kit/KitAccessibility.h"
#include "status/MediaProportions.h"
#include "status/RoundedBackground.h"
#include "status/StatusCellLayout.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace nuvra::status {

namespace {

// The header line: the 20 x 20 avatar, 8 points, the name, 4 points, the screen name. When both
// do not fit, each is cut with an ellipsis, and neither takes more than half of the width while
// the other needs it, so a long name never pushes the screen name out.
class QuotedHeader : public QWidget {
public:
    QuotedHeader(QWidget* parent, AvatarView* avatar, ElidedLabel* name, ElidedLabel* screenName)
        : QWidget(parent), avatar_(avatar), name_(name), screenName_(screenName) {
        for (QWidget* child :
             {static_cast<QWidget*>(avatar), static_cast<QWidget*>(name), static_cast<QWidget*>(screenName)})
            child->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        return QSize(kTextX + name_->naturalWidth() + kGap + screenName_->naturalWidth(), lineHeight());
    }
    QSize minimumSizeHint() const override { return QSize(kTextX, lineHeight()); }

    // Places the avatar and the two texts at the current size.
    void place() {
        const int h = height();
        avatar_->setGeometry(0, (h - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
        const int available = std::max(0, width() - kTextX - kGap);
        const int nameNatural = name_->naturalWidth();
        const int screenNatural = screenName_->naturalWidth();
        int nameWidth = nameNatural;
        if (nameNatural + screenNatural > available)
            nameWidth = std::min(nameNatural, std::max(available - screenNatural, available / 2));
        const int screenWidth = std::min(screenNatural, available - nameWidth);
        name_->setGeometry(kTextX, 0, nameWidth, h);
        screenName_->setGeometry(kTextX + nameWidth + kGap, 0, std::max(0, screenWidth), h);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    static constexpr int kAvatarSide = 20;
    static constexpr int kTextX = kAvatarSide + 8;
    static constexpr int kGap = 4;

    int lineHeight() const { return std::max({kAvatarSide, name_->lineHeight(), screenName_->lineHeight()}); }

    AvatarView* avatar_;
    ElidedLabel* name_;
    ElidedLabel* screenName_;
};

} // namespace

QuotedStatusView::QuotedStatusView(QWidget* parent)
    : QWidget(parent),
      avatar(new AvatarView(this)),
      name(new ElidedLabel(this)),
      screenName(new ElidedLabel(this)),
      text(new kit::RichTextView(this)),
      inReplyTo(new InReplyToView(this)),
      iv(new StatusMediaView(this)) {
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
    // A screen reader hears the box as one group that says whose words it quotes.
    kit::setAccessiblePress(this, QAccessible::Grouping, {});
    registerForThemeChanges();
    registerForTextSizeChanges();
}

QWidget* QuotedStatusView::buildHeader() {
    return new QuotedHeader(this, avatar, name, screenName);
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
    iv->setHeightForWidthRatio(kDefaultMediaAspectRatio);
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

// A row shows the box as it is configured, before it places it: Qt would lay the parts out at
// the width the box had then (a new row's box is 100 px wide, its text broken into many lines)
// and again at its place. The layout waits instead for the request posted here, handled after the
// row has placed the box, or for the row's own show when the row is still hidden. The request is
// posted by hand: a layout that was never active (the box hidden since it was made, as in the
// composer) posts none when invalidated, and a box whose place does not change would keep its
// parts where they were made.
void QuotedStatusView::setVisible(bool visible) {
    QLayout* stack = layout();
    if (!visible || !isHidden() || !stack || !stack->isEnabled()) {
        QWidget::setVisible(visible);
        return;
    }
    stack->setEnabled(false);
    QWidget::setVisible(true);
    stack->setEnabled(true);
    stack->invalidate();
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void QuotedStatusView::setImageDelegate(StatusMediaViewDelegate* delegate) {
    iv->setDelegate(delegate);
}

QuotedStatusView::TextInputs QuotedStatusView::textInputs(const model::Status& status) {
    TextInputs inputs;
    inputs.text = status.displayText();
    auto collect = [&](const auto& entities) {
        for (const auto& entity : entities)
            if (entity.isDisplayEntity())
                inputs.entityRanges.emplace_back(int(entity.start()), int(entity.end()));
    };
    collect(status.hashtagEntities());
    collect(status.userMentionEntities());
    collect(status.urlEntities());
    return inputs;
}

kit::AttributedText QuotedStatusView::colouredText(const TextInputs& inputs) const {
    kit::AttributedText result(inputs.text, textAttributes_);
    for (const auto& [start, end] : inputs.entityRanges)
        result.addForeground(start, end, highlightColor_);
    return result;
}

kit::AttributedText QuotedStatusView::colouredText(const model::Status& status) const {
    return colouredText(textInputs(status));
}

void QuotedStatusView::configure(const model::Status& status) {
    const model::User user = status.user();
    avatar->setImage(user);
    shown_ = textInputs(status);
    text->setAttributedText(colouredText(shown_));
    name->setText(user.isNull() ? QString() : user.name());
    screenName->setText(QLatin1Char('@') + (user.isNull() ? QString() : user.screenName()));
    if (auto* header = dynamic_cast<QuotedHeader*>(name->parentWidget())) {
        header->updateGeometry();
        header->place(); // the new texts, even when the header keeps its size
    }
    inReplyTo->setHidden(!inReplyTo->label()->configure(status));
    setAccessibleName(user.isNull()
                          ? tr("Quoted tweet: %1").arg(shown_.text)
                          : tr("Quoted tweet by %1, @%2: %3").arg(user.name(), user.screenName(), shown_.text));
    const auto media = status.mediaEntities();
    if (media.isEmpty()) {
        iv->clearImages();
        iv->hide();
    } else {
        iv->show();
        iv->configure(media, user.isNull() ? QString() : user.screenName());
    }
    updateGeometry();
}

void QuotedStatusView::reapplyTextAttributes() {
    if (!shown_.text.isEmpty() || !text->attributedText().text().isEmpty())
        text->setAttributedText(colouredText(shown_));
}

void QuotedStatusView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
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
    name->setTextFont(systemFont(15 + size, QFont::Bold));
    screenName->setTextFont(systemFont(15 + size, QFont::Light));
    if (QWidget* header = name->parentWidget())
        header->updateGeometry();
}

void QuotedStatusView::paintEvent(QPaintEvent*) {
    paintRoundedBackground(this, background_);
}

} // namespace nuvra::status
