#include "timeline_screens/TwitterListView.h"

#include "api/TwitterClient.h"
#include "model/AccountRows.h"
#include "model/Announcements.h"
#include "platform/Guarded.h"
#include "platform/LogCategories.h"
#include "status/WeakDelegate.h"
#include "store/Realm.h"
#include "timelines/TimelineAccount.h"

#include <QAction>
#include <QMenu>

namespace nuvra::timeline_screens {

namespace {

model::TwitterList unstoredCopy(const model::TwitterList& list) {
    return list.isManaged() ? model::TwitterList(list.object().detached()) : list;
}

} // namespace

struct TwitterListView::WeakListDelegate : status::WeakDelegate<TwitterListViewDelegate> {};

TwitterListView::TwitterListView(const model::Account& account, const model::TwitterList& list,
                                 std::optional<model::Column> column, bool docked, const QString& emptyText,
                                 QWidget* parent)
    : TimelineView(account, TimelineKind::list(unstoredCopy(list)), std::move(column), docked, emptyText, parent),
      listDelegate_(std::make_unique<WeakListDelegate>()),
      listId_(list.id()),
      lastSeen_(unstoredCopy(list)) {
    setObjectName(QStringLiteral("TwitterListView"));
    observeStoredCopies();
}

TwitterListView::~TwitterListView() = default;

TwitterListViewDelegate* TwitterListView::listDelegate() const {
    return listDelegate_->get();
}
void TwitterListView::setListDelegate(TwitterListViewDelegate* delegate) {
    listDelegate_->set(delegate);
}

model::TwitterList TwitterListView::list() const {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return lastSeen_;
    if (const std::optional<model::Column>& own = column(); own && own->object().isValid()) {
        const model::TwitterList copy = own->twitterList();
        if (!copy.isNull() && copy.id() == listId_)
            return copy;
    }
    if (realm->schemaFor(QString::fromLatin1(model::AccountLists::kClassName))) {
        const model::AccountLists lists = model::AccountLists::find(*realm, account().id());
        if (!lists.isNull())
            for (const model::TwitterList& copy : lists.lists())
                if (copy.id() == listId_)
                    return copy;
    }
    const store::Object any = model::TwitterList::storedCopies(*realm, listId_).first();
    return any.isNull() ? lastSeen_ : model::TwitterList(any);
}

void TwitterListView::observeStoredCopies() {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return;
    storedCopies_ = model::TwitterList::storedCopies(*realm, listId_);
    copiesToken_ = storedCopies_.observe(platform::guarded(this, [this](const store::CollectionChange& change) {
        if (change.kind != store::CollectionChange::Kind::Initial)
            storedCopiesDidChange();
    }));
}

void TwitterListView::storedCopiesDidChange() {
    const model::TwitterList current = list();
    lastSeen_ = unstoredCopy(current);
    if (!current.name().isEmpty())
        setTitle(current.name());
}

QList<QAction*> TwitterListView::moreMenuActions(QMenu* menu) {
    QList<QAction*> actions = TimelineView::moreMenuActions(menu);
    const model::TwitterList shown = list();
    auto* members = new QAction(tr("Members"), menu);
    connect(members, &QAction::triggered, this, [this] {
        if (listDelegate())
            listDelegate()->showMembers(list());
    });
    actions.append(members);
    const model::User owner = shown.user();
    if (!owner.isNull() && owner.id() == account().id()) {
        auto* edit = new QAction(tr("Edit"), menu);
        connect(edit, &QAction::triggered, this, [this] { showEditScreen(); });
        actions.append(edit);
        return actions;
    }
    const bool following = shown.following();
    auto* change = new QAction(following ? tr("Unfollow") : tr("Follow"), menu);
    change->setProperty("destructive", true);
    connect(change, &QAction::triggered, this, [this, following] { setFollowing(!following); });
    actions.append(change);
    return actions;
}

void TwitterListView::setFollowing(bool following) {
    const std::shared_ptr<api::TwitterClient> client = timelines::TimelineAccount::of(account()).clientOrUnavailable();
    const QString accountId = account().id();
    // The shown list first, so a reply that does not map still changes it.
    const auto markShown = platform::guarded(this, [this, following](const store::RealmRef& realm) {
        model::TwitterList shown = list();
        if (shown.isManaged())
            realm->safeWrite([&] { shown.setFollowing(following); });
        lastSeen_.setFollowing(following);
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
    auto failure = [listId = listId_, following, name = list().name()](const api::RequestError& error) {
        qCInfo(lcTimelines) << "following the list" << listId << "did not change:" << error.description();
        model::Announcements::postError(following ? tr("Cannot follow %1").arg(name)
                                                  : tr("Cannot unfollow %1").arg(name));
    };
    const api::TwitterClient::ListAction action =
        following ? &api::TwitterClient::subscribeList : &api::TwitterClient::unsubscribeList;
    ((*client).*action)(listId_, std::move(success), std::move(failure));
}

void TwitterListView::showEditScreen() {
    if (listDelegate())
        listDelegate()->editList(list());
}

} // namespace nuvra::timeline_screens
