// The keys of the status rows: the row actions' shortcuts and the menu the keyboard opens on a row.
#include "status/StatusRowRouter.h"

#include "status/StatusMediaView.h"
#include "status/StatusText.h"

#include <QAction>
#include <QMenu>

namespace nuvra::status {

namespace {

struct RowKey {
    settings::StatusAction action;
    Qt::Key key;
};

constexpr RowKey kRowKeys[] = {
    {settings::StatusAction::reply, Qt::Key_R},
    {settings::StatusAction::quote, Qt::Key_Q},
    {settings::StatusAction::retweet, Qt::Key_T},
    {settings::StatusAction::like, Qt::Key_L},
};

// A row shows at most four media tiles.
constexpr int kShownMedia = 4;

} // namespace

void StatusRowRouter::addRowActions() {
    if (!table_)
        return;
    for (const RowKey& key : kRowKeys) {
        auto* action = new QAction(settings::statusActionTitle(key.action), this);
        action->setShortcut(QKeySequence(key.key));
        // Only while the focus is in the list: typing elsewhere never acts on a row.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, which = key.action] { performOnSelection(which); });
        table_->addAction(action);
        rowActions_.append(action);
    }
}

void StatusRowRouter::setUnselectedActions(std::function<void(settings::StatusAction)> perform) {
    unselectedActions_ = std::move(perform);
}

void StatusRowRouter::performOnSelection(settings::StatusAction action) {
    const std::optional<kit::IndexPath> path = table_ ? table_->selectedRow() : std::nullopt;
    const std::optional<model::Status> status = path ? statusAt_(*path) : std::nullopt;
    if (!status) {
        if (!path && unselectedActions_)
            unselectedActions_(action);
        return;
    }
    if (action == settings::StatusAction::like || action == settings::StatusAction::retweet)
        toggle(*path, *status, action);
    else if (routes()) {
        QWidget* cell = table_->cellForRow(*path);
        routes()->perform(action, *status, cell ? cell : table_.data());
    }
}

void StatusRowRouter::keyboardMenuRequested(kit::TableView&, std::optional<kit::IndexPath> path,
                                            const QPoint& globalPosition) {
    if (path)
        showKeyboardMenu(*path, globalPosition);
}

QMenu* StatusRowRouter::showKeyboardMenu(kit::IndexPath path, const QPoint& globalPosition) {
    const std::optional<model::Status> status = table_ && routes() ? statusAt_(path) : std::nullopt;
    if (!status)
        return nullptr;
    auto* menu = new QMenu(table_);
    menu->setObjectName(QStringLiteral("statusKeyboardMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this, menu](const QString& title, std::function<void(RowRoutes*)> open) {
        connect(menu->addAction(title), &QAction::triggered, this, [this, open = std::move(open)] {
            if (RowRoutes* routes = this->routes())
                open(routes);
        });
    };

    // What a pointer reaches in the row: the author (a retweet's row shows the author of the
    // status it carries, and names the retweeter), then each link of the text in its order.
    const model::Status shown = status->shownStatus();
    const auto addProfile = [&add](const model::User& user) {
        if (!user.isNull())
            add(tr("Profile of @%1").arg(user.screenName()),
                [user](RowRoutes* routes) { routes->didSelectUser(user); });
    };
    addProfile(shown.user());
    if (!status->retweetedStatus().isNull())
        addProfile(status->user());
    const kit::AttributedText text = attributedStatusText(shown.displayText(), shown.hashtagEntities(),
                                                          shown.userMentionEntities(), shown.urlEntities(), {});
    QStringList listed;
    for (const kit::TextRun<QString>& run : text.links().runs()) {
        const std::optional<StatusLink> link = StatusLink::fromValue(run.value);
        if (!link || listed.contains(run.value))
            continue;
        listed.append(run.value);
        add(text.text().mid(run.start, run.end - run.start),
            [link = *link](RowRoutes* routes) { routes->didSelectLink(link); });
    }
    // Then its pictures and video, each opened as a tap on its tile opens it.
    const int media = int(std::min<qsizetype>(shown.mediaEntities().count(), kShownMedia));
    for (int i = 0; i < media; ++i)
        add(StatusMediaView::spokenName(shown.mediaEntities().at(i), i, media, {}),
            [this, path, i](RowRoutes* routes) { openMedium(*routes, path, i); });
    menu->addSeparator();
    menu->addActions(rowActions_);
    if (menuTheme_)
        menuTheme_(menu);
    menu->popup(globalPosition);
    return menu;
}

void StatusRowRouter::openMedium(RowRoutes& routes, kit::IndexPath path, int index) {
    // Read again: the row may have changed while the menu was open.
    std::optional<model::Status> status = table_ ? statusAt_(path) : std::nullopt;
    if (!status)
        return;
    const model::ModelList<model::MediaEntity> media = status->shownStatus().mediaEntities();
    QList<model::MediaEntity> entities;
    for (int i = 0; i < std::min<int>(int(media.count()), kShownMedia); ++i)
        entities.append(media.at(i));
    if (index >= entities.size())
        return;
    if (entities.size() >= 2) {
        routes.didSelectImage(index, entities);
        return;
    }
    // The pager keeps the status as long as it is open, longer than a stored row may live.
    routes.didSelectMedia(entities[index], model::Status(status->object().detached()));
}

} // namespace nuvra::status
