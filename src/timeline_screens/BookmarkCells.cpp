#include "timeline_screens/BookmarkCells.h"

#include "kit/Icons.h"
#include "status/CellContentView.h"

#include <QUrl>

namespace nuvra::timeline_screens {

status::SwipableTableViewCell::Action removeBookmarkAction(const std::function<void()>& run) {
    return {kit::Icons::pixmap(QStringLiteral("Mark All Read"), QSize(28, 28), Qt::white), run, false};
}

// ---- status row ------------------------------------------------------------------------------------

BookmarkStatusTableViewCell::BookmarkStatusTableViewCell() : status::StatusTableViewCell(QString(kIdentifier)) {
    loadSwipeActions();
}

std::vector<status::SwipableTableViewCell::Action> BookmarkStatusTableViewCell::leftSwipeActions() const {
    auto* self = const_cast<BookmarkStatusTableViewCell*>(this);
    return {removeBookmarkAction([self] {
        if (self->onMarkAsRead)
            self->onMarkAsRead();
    })};
}

std::vector<status::SwipableTableViewCell::Action> BookmarkStatusTableViewCell::rightSwipeActions() const {
    return leftSwipeActions();
}

// ---- link row ----------------------------------------------------------------------------------------

BookmarkUrlViewCell::BookmarkUrlViewCell()
    : status::SwipableTableViewCell(QString(kIdentifier)),
      title_(new QLabel(contentView())),
      domain_(new QLabel(contentView())),
      leadImage_(new kit::ImageView(contentView())) {
    title_->setObjectName(QStringLiteral("title"));
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title_->setTextFormat(Qt::PlainText);
    domain_->setObjectName(QStringLiteral("domain"));
    domain_->setTextFormat(Qt::PlainText);
    leadImage_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    leadImage_->setCornerRadius(8);
    leadImage_->hide();
    onTextSizeChange(0);
    loadSwipeActions();
    registerForThemeChanges();
    registerForTextSizeChanges();
}

std::vector<status::SwipableTableViewCell::Action> BookmarkUrlViewCell::leftSwipeActions() const {
    auto* self = const_cast<BookmarkUrlViewCell*>(this);
    return {removeBookmarkAction([self] {
        if (self->onMarkAsRead)
            self->onMarkAsRead();
    })};
}

std::vector<status::SwipableTableViewCell::Action> BookmarkUrlViewCell::rightSwipeActions() const {
    return leftSwipeActions();
}

void BookmarkUrlViewCell::configure(const model::BookmarkUrl& url) {
    const QString address = url.url();
    if (url.loaded()) {
        title_->setText(url.title().value_or(address));
        domain_->setText(url.domain().value_or(QString()));
        domain_->show();
        const std::optional<QString> image = url.leadImageUrl();
        leadImage_->setVisible(image.has_value());
        if (image)
            leadImage_->setImageUrl(QUrl(*image));
    } else {
        title_->setText(address);
        leadImage_->hide();
        const QUrl parsed(address, QUrl::StrictMode);
        domain_->setVisible(parsed.isValid());
        domain_->setText(parsed.host());
    }
    const Frames frames = framesFor(width());
    title_->setGeometry(frames.title);
    domain_->setGeometry(frames.domain);
    leadImage_->setGeometry(frames.image);
}

void BookmarkUrlViewCell::prepareForReuse() {
    status::SwipableTableViewCell::prepareForReuse();
    leadImage_->clear();
}

BookmarkUrlViewCell::Frames BookmarkUrlViewCell::framesFor(int width) const {
    Frames frames;
    const int edge = 2 * kInset; // the content inside the cell, the stacks inside the content
    const bool image = !leadImage_->isHidden();
    const int textWidth = std::max(1, width - 2 * edge - (image ? kImageSide + kSpacing : 0));
    const QFontMetrics titleMetrics(title_->font());
    const int titleHeight =
        titleMetrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, title_->text()).height();
    const int domainHeight = domain_->isHidden() ? 0 : QFontMetrics(domain_->font()).height();
    frames.title = QRect(edge, edge, textWidth, titleHeight);
    frames.domain = QRect(edge, edge + titleHeight + kSpacing, textWidth, domainHeight);
    const int textHeight = titleHeight + (domain_->isHidden() ? 0 : kSpacing + domainHeight);
    frames.image = QRect(edge + textWidth + kSpacing, edge, kImageSide, kImageSide);
    frames.height = 2 * edge + std::max(textHeight, image ? kImageSide : 0);
    return frames;
}

int BookmarkUrlViewCell::preferredHeight(int width) const {
    return framesFor(width).height;
}

void BookmarkUrlViewCell::resizeEvent(QResizeEvent* event) {
    status::SwipableTableViewCell::resizeEvent(event);
    const Frames frames = framesFor(width());
    title_->setGeometry(frames.title);
    domain_->setGeometry(frames.domain);
    leadImage_->setGeometry(frames.image);
}

void BookmarkUrlViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    status::SwipableTableViewCell::onThemeChange(theme, tint, mutedTint);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, theme.primaryTextColor());
    title_->setPalette(titlePalette);
    QPalette domainPalette = domain_->palette();
    domainPalette.setColor(QPalette::WindowText, theme.secondaryTextColor());
    domain_->setPalette(domainPalette);
    leadImage_->setBackgroundColor(theme.secondaryBackground());
}

void BookmarkUrlViewCell::onTextSizeChange(double size) {
    QFont titleFont = title_->font();
    titleFont.setPixelSize(int(16 + size));
    titleFont.setBold(true);
    title_->setFont(titleFont);
    QFont domainFont = domain_->font();
    domainFont.setPixelSize(int(14 + size));
    domain_->setFont(domainFont);
}

} // namespace nuvra::timeline_screens
