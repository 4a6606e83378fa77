#include "timeline_screens/TwitterListView.h"
#include "platform/Guarded.h"

#include "api/TwitterClient.h"
#include "model/EventObserver.h"
#include "platform/LogCategories.h"
#include "status/WeakDelegate.h"
#include "store/Realm.h"
#include "timelines/TimelineAccount.h"

#include <QAction>
#include <QMenu>

namespace nuvra::timeline_screens {

struct TwitterListView::WeakListDelegate : status::WeakDelegate<TwitterListViewDelegate> {};

TwitterListView::TwitterListView(const model::Account& account, const model::TwitterList& list,
                                 std::optional<model::Column> column, bool docked, const QString& emptyText,
                                 QWidget* parent)
    : TimelineView(account, TimelineKind::list(list), std::move(column), docked, emptyText, parent),
      listDelegate_(std::make_unique<WeakListDelegate>()),
      list_(list) {
    setObjectName(QStringLiteral("TwitterListView"));
}

TwitterListView::~TwitterListView() = default;

TwitterListViewDelegate* TwitterListView::listDelegate() const {
    return listDelegate_->get();
}
void TwitterListView::setListDelegate(TwitterListViewDelegate* delegate) {
    listDelegate_->set(delegate);
}

QList<QAction*> TwitterListView::moreMenuActions(QMenu* menu) {
    QList<QAction*> actions = TimelineView::moreMenuActions(menu);
    if (!list_.object().isValid())
        return actions;
    auto* members = new QAction(tr("Members"), menu);
    connect(members, &QAction::triggered, this, [this] {
        if (listDelegate())
            listDelegate()->showMembers(this, list_);
    });
    actions.append(members);
    const model::User owner = list_.user();
    if (!owner.isNull() && owner.id() == account().id()) {
        auto* edit = new QAction(tr("Edit"), menu);
        connect(edit, &QAction::triggered, this, [this] { showEditScreen(); });
        actions.append(edit);
        return actions;
    }
    const bool following = list_.following();
    auto* change = new QAction(following ? tr("Unfollow") : tr("Follow"), menu);
    change->setProperty("destructive", true);
    connect(change, &QAction::triggered, this, [this, following] { setFollowing(!following); });
    actions.append(change);
    return actions;
}

void TwitterListView::setFollowing(bool following) {
    const std::shared_ptr<api::TwitterClient> client = timelines::TimelineAccount::of(account()).clientOrUnavailable();
    const QString listId = list_.id();
    const QString accountId = account().id();
    // The shown list first, so a reply that does not map still changes it.
    const auto markShown = platform::guarded(this, [this, following](const store::RealmRef& realm) {
        if (list_.object().isValid())
            realm->safeWrite([&] { list_.setFollowing(following); });
    });
    auto success = [markShown, following, accountId](const api::JSON& json, const api::HTTPResponse&) {
        const store::RealmRef realm = store::Realm::openDefault();
        if (!realm)
            return;
        markShown(realm);
        std::optional<model::TwitterList> replied = model::TwitterList::fromJson(json);
        if (!replied)
            return;
        replied->setFollowing(following);
        realm->safeWrite([&] { model::TwitterList::updateStoredCopies(*replied, accountId); });
    };
    // The stored list keeps what the service holds, so the menu offers the same action again.
    auto failure = [listId, following, name = list_.name()](const api::RequestError& error) {
        qCInfo(lcTimelines) << "following the list" << listId << "did not change:" << error.description();
        model::EventObserver::postError(following ? tr("Cannot follow %1").arg(name)
                                                  : tr("Cannot unfollow %1").arg(name));
    };
    const api::TwitterClient::ListAction action =
        following ? &api::TwitterClient::subscribeList : &api::TwitterClient::unsubscribeList;
    ((*client).*action)(listId, std::move(success), std::move(failure));
}

void TwitterListView::showEditScreen() {
    if (listDelegate())
        listDelegate()->editList(this, list_);
}

} // namespace nuvra::timeline_screens
