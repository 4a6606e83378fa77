#include "status/StatusCellContextMenu.h"

namespace nuvra::status {

namespace {

// Mention and hashtag links need both their parts; any other valid address is a link item.
std::optional<ContextMenuItem> itemForLink(const StatusLink& link, QWidget* source, const QPoint& location) {
    if (!link.isComplete())
        return std::nullopt;
    switch (link.kind) {
    case StatusLink::Kind::user:
        return ContextMenuItem{
            ContextMenuItem::User{source, location, ContextMenuScreenName{link.screenName, link.userId}}};
    case StatusLink::Kind::hashtag: return ContextMenuItem{ContextMenuItem::Hashtag{source, location, link.tag}};
    case StatusLink::Kind::web: return ContextMenuItem{ContextMenuItem::Url{source, location, link.url}};
    }
    return std::nullopt;
}

} // namespace

QWidget* ContextMenuItem::sourceView() const {
    return std::visit(
        [](const auto& item) -> QWidget* {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, ImageEntity> || std::is_same_v<T, VideoEntity>)
                return item.tile;
            else
                return item.source;
        },
        value);
}

QRect StatusCellContextMenuSource::convertRect(const QRect& rect, const QWidget* fromView) const {
    QWidget* cell = cellView();
    if (!fromView || fromView == cell)
        return rect;
    return QRect(fromView->mapTo(cell, rect.topLeft()), rect.size());
}

bool StatusCellContextMenuSource::quotedContains(const QPoint& point) const {
    QuotedStatusView* quoted = quotedView();
    if (!quoted || quoted->isHidden())
        return false;
    const QWidget* superview = quoted->parentWidget();
    return convertRect(quoted->geometry(), superview).contains(point);
}

std::optional<std::pair<EntityImageView*, int>> StatusCellContextMenuSource::tileAt(const QPoint& point) const {
    StatusMediaView* strip = mediaStripView();
    // A hidden strip may still hold the tiles of an earlier status.
    if (!strip || strip->isHidden())
        return std::nullopt;
    return strip->tile(strip->mapFrom(cellView(), point));
}

std::optional<StatusLink> StatusCellContextMenuSource::linkAt(const QPoint& point, QPoint* pointInText) const {
    kit::RichTextView* text = textView();
    if (!text)
        return std::nullopt;
    const QPoint local = text->mapFrom(cellView(), point);
    if (pointInText)
        *pointInText = local;
    const auto link = text->linkAt(local);
    if (!link)
        return std::nullopt;
    return StatusLink::fromValue(link->value);
}

std::optional<ContextMenuItem> StatusCellContextMenuSource::contextMenuItem(const model::Status& status,
                                                                            const QPoint& point) const {
    const model::Status shown = status.shownStatus();

    if (QWidget* avatar = avatarView(); avatar && avatar->geometry().contains(point))
        return ContextMenuItem{ContextMenuItem::User{avatar, point, shown.user()}};

    if (quotedContains(point)) {
        const model::Status quotedStatus = shown.quotedStatus();
        if (!quotedStatus.isNull())
            return ContextMenuItem{ContextMenuItem::Status{quotedView(), quotedStatus}};
    }

    if (const auto tile = tileAt(point)) {
        const auto media = shown.mediaEntities();
        const int index = tile->second;
        if (index >= 0 && index < media.count()) {
            const model::MediaEntity entity = media.at(index);
            EntityImageView* view = tile->first;
            const QPixmap pixmap = view->pixmap();
            const std::optional<QPixmap> image = pixmap.isNull() ? std::nullopt : std::optional(pixmap);
            switch (entity.type().value_or(model::MediaEntity::Type::photo)) {
            case model::MediaEntity::Type::video:
            case model::MediaEntity::Type::animatedGif:
                return ContextMenuItem{ContextMenuItem::VideoEntity{view, entity, image}};
            case model::MediaEntity::Type::youtube:
                return ContextMenuItem{ContextMenuItem::Url{view, QPoint(view->width() / 2, view->height() / 2),
                                                            QUrl(entity.expandedUrl())}};
            default: {
                QList<model::MediaEntity> all;
                all.reserve(media.count());
                for (qsizetype i = 0; i < media.count(); ++i)
                    all.append(media.at(i));
                return ContextMenuItem{ContextMenuItem::ImageEntity{view, index, all, image}};
            }
            }
        }
    }

    QPoint inText;
    if (const auto link = linkAt(point, &inText)) {
        if (auto item = itemForLink(*link, textView(), inText))
            return item;
    }

    return ContextMenuItem{ContextMenuItem::Status{contentView(), status}};
}

QWidget* StatusCellContextMenuSource::contextMenuSourceView(const QPoint& point) const {
    if (QWidget* avatar = avatarView(); avatar && avatar->geometry().contains(point))
        return avatar;
    if (quotedContains(point))
        return quotedView();
    if (const auto tile = tileAt(point))
        return tile->first;
    if (linkAt(point, nullptr))
        return textView();
    return nullptr;
}

} // namespace nuvra::status
