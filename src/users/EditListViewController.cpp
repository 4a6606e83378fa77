#include "users/EditListViewController.h"

#include "api/TwitterClient.h"
#include "kit/GrowingTextEdit.h"
#include "kit/Switch.h"
#include "platform/BackgroundTasks.h"
#include "platform/Guarded.h"
#include "platform/LogCategories.h"
#include "store/Realm.h"
#include "timelines/TimelineAccount.h"

#include <QLabel>
#include <QLineEdit>

namespace nuvra::users {

EditListViewController::EditListViewController(const model::Account& account, const model::TwitterList& list,
                                               QWidget* parent)
    : FormSheet(tr("Edit list"), parent),
      account_(account),
      listId_(list.id()),
      name_(new kit::FormTextFieldRow(tr("Name"), list.name())),
      desc_(new kit::FormTextViewRow(tr("Description"), list.desc())),
      visibility_(new kit::FormSwitchRow(tr("Public"), !list.isPrivate(), {})) {
    setObjectName(QStringLiteral("EditListViewController"));
    // The sheet's switch row: at least 48 high, its title in the sheet's own font.
    visibility_->setMinimumHeight(48);
    visibility_->label()->setFont(QFont());
    addRow(name_);
    addRow(desc_);
    addRow(visibility_);
}

void EditListViewController::save() {
    setSaving(true);
    const QString accountId = account_.id();
    // The application quits only once the answer is stored, even when its last window closes first.
    const platform::BackgroundTasks::Identifier task =
        platform::BackgroundTasks::begin(QStringLiteral("list-edit-task"));
    timelines::TimelineAccount::of(account_).clientOrUnavailable()->updateList(
        listId_, name_->textField()->text(), visibility_->toggle()->isChecked(), desc_->textView()->text(),
        [accountId, task, close = platform::guarded(this, [this] { dismiss(); })](const api::JSON& json,
                                                                                  const api::HTTPResponse&) {
            // The store takes the answer even when the sheet has gone.
            if (const std::optional<model::TwitterList> updated = model::TwitterList::fromJson(json))
                if (const store::RealmRef realm = store::Realm::openDefault())
                    (void)realm->safeWrite([&] { model::TwitterList::updateStoredCopies(*updated, accountId); });
            close();
            platform::BackgroundTasks::end(task);
        },
        [task, failed = platform::guarded(this, [this](const api::RequestError& error) {
                   showSaveFailure(tr("Cannot update list"), error);
               })](const api::RequestError& error) {
            qCInfo(lcUsers) << "list update failed:" << error.description();
            failed(error);
            platform::BackgroundTasks::end(task);
        });
}

} // namespace nuvra::users
