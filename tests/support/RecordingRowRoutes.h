#pragma once

#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/User.h"
#include "settings/StatusAction.h"
#include "status/ContextMenuItem.h"
#include "status/RowRoutes.h"
#include "status/StatusLink.h"

#include <QMenu>
#include <QStringList>

namespace nuvra::testsupport {

// Row routes that open nothing and write down each request as "<request>:<argument>": "status:<id>",
// "user:<screen name>", "conversation:<id>", "link:<value>", "linkMenu:<value>", "media:<address>",
// "image:<index>", "action:<action's name>:<id>", "contextMenu:<item kind>" and
// "commit:<preview's name>". With offerMenus set, a context menu holds "Copy" and its preview is a
// widget named "hostPreview"; else there is neither. A host that records more writes it down with
// note().
class RecordingRowRoutes : public status::RowRoutes {
public:
    QStringList asked;
    bool offerMenus = false;

    // The arguments asked with the request, in order.
    QStringList askedFor(const QString& request) const {
        QStringList arguments;
        const QString prefix = request + QLatin1Char(':');
        for (const QString& entry : asked)
            if (entry.startsWith(prefix))
                arguments.append(entry.mid(prefix.size()));
        return arguments;
    }

    void didSelectStatus(const model::Status& status) override { note("status", status.id()); }
    void didSelectUser(const model::User& user) override { note("user", user.screenName()); }
    void didSelectConversationOf(const model::Status& status) override { note("conversation", status.id()); }
    void didSelectLink(const status::StatusLink& link) override { note("link", link.value); }
    QMenu* didLongPressLink(const status::StatusLink& link, QWidget*, const QPoint&) override {
        note("linkMenu", link.value);
        return nullptr;
    }
    void didSelectMedia(const model::MediaEntity& entity, const std::optional<model::Status>&) override {
        note("media", entity.mediaUrl());
    }
    void didSelectImage(int index, const QList<model::MediaEntity>&) override { note("image", QString::number(index)); }
    void perform(settings::StatusAction action, const model::Status& status, QWidget*) override {
        note("action", settings::statusActionName(action) + QLatin1Char(':') + status.id());
    }
    QMenu* contextMenu(const status::ContextMenuItem& item) override {
        note("contextMenu", QString::number(item.value.index()));
        if (!offerMenus)
            return nullptr;
        auto* menu = new QMenu;
        menu->addAction(QStringLiteral("Copy"));
        return menu;
    }
    QWidget* previewController(const status::ContextMenuItem&) override {
        if (!offerMenus)
            return nullptr;
        auto* preview = new QWidget;
        preview->setObjectName(QStringLiteral("hostPreview"));
        return preview;
    }
    void commitPreview(QWidget* preview) override {
        note("commit", preview ? preview->objectName() : QString());
        delete preview;
    }

protected:
    void note(const char* request, const QString& argument) {
        asked.append(QString::fromLatin1(request) + QLatin1Char(':') + argument);
    }
};

} // namespace nuvra::testsupport
