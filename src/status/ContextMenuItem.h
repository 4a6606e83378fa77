#pragma once

#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/User.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <variant>

namespace nuvra::status {

// A mentioned user known only by the link of the mention.
struct ContextMenuScreenName {
    QString screenName;
    QString id;
};
// Who a user item is about: a stored user, or a screen name with its id.
using ContextMenuUserType = std::variant<model::User, ContextMenuScreenName>;

// What a context menu on a status row is about: the thing under the pointer. It names the view the
// menu's preview grows from (weakly: the view belongs to its cell).
struct ContextMenuItem {
    enum class Kind { imageEntity, videoEntity, user, status, hashtag, url };

    // A photo or outside photo link: its tile, its index and all media of the status.
    struct ImageEntity {
        QPointer<QWidget> tile;
        int index = 0;
        QList<model::MediaEntity> entities;
        std::optional<QPixmap> image;
    };
    // A video or animated GIF.
    struct VideoEntity {
        QPointer<QWidget> tile;
        model::MediaEntity entity;
        std::optional<QPixmap> image;
    };
    // The avatar, or a mention link.
    struct User {
        QPointer<QWidget> source;
        QPoint locationInSource;
        ContextMenuUserType userType;
    };
    // The quoted status, or the status itself.
    struct Status {
        QPointer<QWidget> source;
        model::Status status;
    };
    // A hashtag link; the tag without "#".
    struct Hashtag {
        QPointer<QWidget> source;
        QPoint locationInSource;
        QString tag;
    };
    // Any other link, or an outside video link tile.
    struct Url {
        QPointer<QWidget> source;
        QPoint locationInSource;
        QUrl url;
    };

    std::variant<ImageEntity, VideoEntity, User, Status, Hashtag, Url> value;

    Kind kind() const { return Kind(value.index()); }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&value);
    }
    // The view the item names.
    QWidget* sourceView() const;
};

} // namespace nuvra::status
