#pragma once

#include "model/Account.h"
#include "model/TwitterList.h"
#include "kit/FormControlRows.h"
#include "kit/FormTextRows.h"
#include "users/FormSheet.h"

namespace nuvra::users {

// The form of one of the account's lists: its name, description and "Public". "Save" sends the
// update; on success every stored copy of the list takes the service's answer and the sheet
// closes, on failure "Cannot update list" says why and the form keeps what was typed. The service
// decides what it accepts. Main thread only.
class EditListViewController : public FormSheet {
    Q_OBJECT
public:
    EditListViewController(const model::Account& account, const model::TwitterList& list, QWidget* parent = nullptr);

    kit::FormTextFieldRow* nameRow() const { return name_; }
    kit::FormTextViewRow* descriptionRow() const { return desc_; }
    kit::FormSwitchRow* visibilityRow() const { return visibility_; }

    void save() override;

private:
    model::Account account_;
    QString listId_;
    kit::FormTextFieldRow* name_;
    kit::FormTextViewRow* desc_;
    kit::FormSwitchRow* visibility_;
};

} // namespace nuvra::users
