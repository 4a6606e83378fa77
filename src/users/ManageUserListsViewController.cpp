/*
 * Edits a user's membership in the account's own lists by comparing two sets of list ids. initial_
 * holds what the service reported and current_ what the check marks show, and their difference
 * decides both whether "Save" is enabled and what it sends. The rows come from the store:
 * readLists copies them into lists_, and an observer repeats that when the stored lists change.
 * Toggling stays blocked until the memberships have arrived. Saving counts down the answers and
 * then closes the sheet.
 */
#include "users/ManageUserListsViewController.h"

#include "api/TwitterClient.h"
#include "model/AccountRows.h"
#include "model/AccountSync.h"
#include "model/Announcements.h"
#include "platform/LogCategories.h"
#include "status/SimpleTableViewCell.h"
#include "store/Realm.h"
#include "timelines/TimelineAccount.h"
#include "platform/Guarded.h"

namespace nuvra::users {

namespace {
constexpr QLatin1StringView kCellIdentifier{"cell"};
constexpr int kMembershipsCount = 1000;
} // namespace

ManageUserListsViewController::ManageUserListsViewController(const model::Account& account, const model::User& user,
                                                             QWidget* parent)
    : FormSheet(user.name(), parent), account_(account), user_(user), table_(new kit::TableView) {
    setObjectName(QStringLiteral("ManageUserListsViewController"));
    table_->setAccessibleName(tr("Lists"));
    table_->registerCell(QString(kCellIdentifier), [] {
        return new status::SimpleTableViewCell(status::SimpleTableViewCell::Style::value1, QString(kCellIdentifier));
    });
    table_->setDataSource(this);
    table_->setDelegate(this);
    table_->setMinimumHeight(320);
    addRow(table_);
    // Only toggleRow enables it, and that does nothing until the memberships are loaded, so
    // nothing can be saved against an unknown starting state.
    saveButton()->setEnabled(false);

    if (const store::RealmRef realm = store::Realm::openDefault()) {
        const model::AccountLists row = model::AccountLists::getOrCreate(*realm, account_.id());
        // The fetched lists are not shown directly: they go to the store, and this observer brings
        // the rows up to date.
        if (!row.isNull())
            token_ = row.lists().list().observe([this](const store::CollectionChange&) { readLists(); });
    }
    readLists();

    const std::shared_ptr<api::TwitterClient> client = timelines::TimelineAccount::of(account_).clientOrUnavailable();
    // Asks only for memberships in owned lists, the same kind readLists shows.
    client->fetchListMemberships(
        user_.id(), kMembershipsCount, {.cursor = std::nullopt, .filterToOwnedLists = true},
        platform::guarded(this,
                          [this](const api::JSON& lists, const std::optional<QString>&, const std::optional<QString>&) {
                              // Both sets receive the same ids, so they start out equal; elements
                              // without an "id_str" are passed over.
                              if (const std::optional<api::JSON::Array> elements = lists.asArray())
                                  for (const api::JSON& element : *elements)
                                      if (const std::optional<QString> id =
                                              element[QStringLiteral("id_str")].asString()) {
                                          initial_.insert(*id);
                                          current_.insert(*id);
                                      }
                              // Set only on a successful answer. After a failure the rows remain
                              // visible but cannot be toggled.
                              loaded_ = true;
                              table_->reloadData();
                          }),
        platform::guarded(this, [this](const api::RequestError& error) {
            qCInfo(lcUsers) << "list memberships failed:" << error.description();
            model::Announcements::postError(tr("Cannot load the lists of @%1").arg(user_.screenName()));
        }));
    // The own lists are stored whether or not the sheet is still open.
    client->fetchLists(
        false, std::nullopt,
        [accountId = account_.id()](const api::JSON& json, const api::HTTPResponse&) {
            // The handler holds just the account's id, nothing of the sheet.
            model::AccountSync::storeLists(json, accountId);
        },
        [](const api::RequestError& error) { qCInfo(lcUsers) << "own lists failed:" << error.description(); });
}

// The table has this object as its data source and delegate, so it goes first, while lists_ still
// exists. Left to the base class, it would outlive the members it reads. The null keeps readLists
// from touching it afterwards.
ManageUserListsViewController::~ManageUserListsViewController() {
    delete table_;
    table_ = nullptr;
}

// Rebuilds the rows from the store. Lists that belong to others, or have no user, are left out;
// without a store the table becomes empty.
void ManageUserListsViewController::readLists() {
    lists_.clear();
    if (const store::RealmRef realm = store::Realm::openDefault()) {
        const model::AccountLists row = model::AccountLists::getOrCreate(*realm, account_.id());
        if (!row.isNull())
            for (const model::TwitterList& list : row.lists())
                if (!list.user().isNull() && list.user().id() == account_.id())
                    lists_.push_back(list);
    }
    if (table_)
        table_->reloadData();
}

// Compares the sets rather than noting a change: checking a list and unchecking it again makes
// them equal and disables "Save".
void ManageUserListsViewController::updateSaveButton() {
    saveButton()->setEnabled(current_ != initial_);
}

// Checks the range itself, as it can also be called from outside the table.
void ManageUserListsViewController::toggleRow(int row) {
    if (!loaded_ || row < 0 || row >= int(lists_.size()))
        return;
    const QString id = lists_[size_t(row)].id();
    // remove() tells whether the id was there: if so, the list is now unchecked; if not, it gets
    // checked.
    if (!current_.remove(id))
        current_.insert(id);
    table_->reloadData();
    updateSaveButton();
}

int ManageUserListsViewController::numberOfRows(const kit::TableView&, int) const {
    return int(lists_.size());
}

// Rows are identified by list id, which stays with a list when its position changes.
QString ManageUserListsViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    return lists_[size_t(path.row)].id();
}

// Cells are reused, so the check mark is written or cleared each time. The accessible name says
// the same in words.
kit::TableViewCell* ManageUserListsViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    auto* cell = static_cast<status::SimpleTableViewCell*>(table.dequeueReusableCell(QString(kCellIdentifier)));
    const model::TwitterList& list = lists_[size_t(path.row)];
    const bool checked = current_.contains(list.id());
    cell->setText(list.name());
    cell->setDetailText(checked ? QStringLiteral("✓") : QString());
    cell->setAccessibleName(checked ? tr("%1, on the list").arg(list.name()) : list.name());
    return cell;
}

// Rows cannot be chosen while a save runs, so the marks stay as they were when the requests were
// made.
bool ManageUserListsViewController::shouldSelectRow(const kit::TableView&, kit::IndexPath) const {
    return loaded_ && !isSaving();
}

void ManageUserListsViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    // Drops the table's own selection, since the check mark alone shows the state.
    table.selectRow(std::nullopt);
    toggleRow(path.row);
}

void ManageUserListsViewController::save() {
    setSaving(true);
    const std::shared_ptr<api::TwitterClient> client = timelines::TimelineAccount::of(account_).clientOrUnavailable();
    // Names are looked up now, for the failure messages that may come later.
    QHash<QString, QString> names;
    for (const model::TwitterList& list : lists_)
        names.insert(list.id(), list.name());
    // With {A, B} loaded and {B, C} checked, added is {C} and removed is {A}; B needs no request,
    // and two answers are awaited.
    const QSet<QString> added = current_ - initial_;
    const QSet<QString> removed = initial_ - current_;
    // Every request is sent at once; the sheet closes when the last one is answered.
    auto pending = std::make_shared<int>(int(added.size() + removed.size()));
    const QString screenName = user_.screenName();
    // All handlers share one counter through the pointer; a copy of the number in each would not
    // reach zero together.
    const auto answered = platform::guarded(this, [this, pending] {
        if (--*pending == 0)
            dismiss();
    });
    // With nothing to send no answer would ever come, so the sheet closes here.
    if (*pending == 0) {
        dismiss();
        return;
    }
    // A refused request counts as answered too, or the sheet would stay open. The failure handlers
    // carry the names by value and need nothing else from the sheet for their message.
    for (const QString& listId : added)
        client->addListMember(
            listId, user_.id(), [answered](const api::JSON&, const api::HTTPResponse&) { answered(); },
            [answered, screenName, name = names.value(listId)](const api::RequestError& error) {
                qCInfo(lcUsers) << "adding to a list failed:" << error.description();
                model::Announcements::postError(tr("Cannot add @%1 to %2").arg(screenName, name));
                answered();
            });
    for (const QString& listId : removed)
        client->removeListMember(
            listId, user_.id(), [answered](const api::JSON&, const api::HTTPResponse&) { answered(); },
            [answered, screenName, name = names.value(listId)](const api::RequestError& error) {
                qCInfo(lcUsers) << "removing from a list failed:" << error.description();
                model::Announcements::postError(tr("Cannot remove @%1 from %2").arg(screenName, name));
                answered();
            });
}

} // namespace nuvra::users
