/*
 * Shows the people a reply can include as a list of check-marked rows under the replied-to author.
 * otherRecipients_ and selected_ run in parallel: one index stands for the same user in both and
 * is also the row number in the list. A click goes to toggle(), which flips the flag, reports the
 * included users to the delegate and has reload() build the rows anew. Theme changes end in
 * reload() as well, since rows take their colours only when they are built.
 */
#include "compose_screens/RecipientsViewController.h"

#include "app/Theme.h"
#include "kit/Icons.h"
#include "kit/PlainTextLabel.h"
#include "status/AvatarView.h"
#include "store/Realm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace nuvra::compose_screens {

RecipientsViewController::RecipientsViewController(const model::Status& status, const QList<model::User>& recipients,
                                                   const QList<model::User>& selected, QWidget* parent)
    : QWidget(parent),
      status_(status),
      tableView_(new QListWidget(this)),
      title_(new QLabel(tr("Replying to"), this)),
      name_(new kit::PlainTextLabel(status.user().name(), this)),
      screenName_(new kit::PlainTextLabel(QLatin1Char('@') + status.user().screenName(), this)) {
    setObjectName(QStringLiteral("RecipientsViewController"));
    store::RealmRef realm = store::Realm::openDefault();
    for (const model::User& candidate : recipients) {
        // The stored copy replaces the candidate for display, found by screen name; without a
        // store or a match the candidate itself is shown.
        model::User shown = candidate;
        if (realm) {
            if (const model::User stored = model::User::findByScreenName(*realm, candidate.screenName());
                !stored.isNull())
                shown = stored;
        }
        otherRecipients_.append(shown);
        bool isSelected = false;
        // Compared by the candidate's own id, not the stored copy's, so the lookup above has no
        // influence on the check mark.
        for (const model::User& user : selected)
            isSelected = isSelected || user.id() == candidate.id();
        selected_.append(isSelected);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(0);
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(13);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 16, 12, 12);
    row->setSpacing(8);
    auto* avatar = new status::AvatarView(this);
    avatar->setFixedSize(38, 38);
    avatar->setImage(status.user());
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(name_);
    names->addWidget(screenName_);
    row->addLayout(names, 1);
    layout->addLayout(row);
    tableView_->setFrameShape(QFrame::NoFrame);
    tableView_->setIconSize(QSize(18, 18));
    tableView_->setAccessibleName(tr("Recipients"));
    tableView_->setMinimumHeight(120);
    layout->addWidget(tableView_, 1);
    connect(tableView_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggle(tableView_->row(item)); });
    connect(tableView_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { toggle(tableView_->row(item)); });
    reload();
    registerForThemeChanges();
}

// Reports need both arguments: delegateObject_ is a QPointer that turns null when the object is
// destroyed, and toggle() then no longer calls the delegate.
void RecipientsViewController::setDelegate(RecipientsViewControllerDelegate* delegate, QObject* delegateObject) {
    delegate_ = delegate;
    delegateObject_ = delegateObject;
}

// With flags true, true, false, toggle(1) leaves true, false, false and reports only the first
// user. The author at the head is not part of the report. A row out of range changes nothing.
void RecipientsViewController::toggle(int row) {
    if (row < 0 || row >= selected_.size())
        return;
    selected_[row] = !selected_[row];
    if (delegate_ && delegateObject_) {
        QList<model::User> included;
        for (int i = 0; i < otherRecipients_.size(); ++i)
            if (selected_[i])
                included.append(otherRecipients_[i]);
        delegate_->recipientsDidChange(included);
    }
    reload();
}

// clear() also drops the current row, so it is remembered first and set again at the end, which
// lets keyboard users go on from where they were.
void RecipientsViewController::reload() {
    const int current = tableView_->currentRow();
    tableView_->clear();
    // Borrowed from the head's screen name label, whose palette onThemeChange() sets before it
    // calls this.
    const QColor secondary = screenName_->palette().color(QPalette::WindowText);
    for (int i = 0; i < otherRecipients_.size(); ++i) {
        const model::User& user = otherRecipients_[i];
        auto* item = new QListWidgetItem(tableView_);
        // The avatar's 38 px plus the margins of 12 above and below make 62.
        item->setSizeHint(QSize(0, 62));
        // The item has no text of its own, as the row widget does the drawing, so name and state
        // are given to assistive tools here.
        item->setData(Qt::AccessibleTextRole, user.name() + QStringLiteral(" @") + user.screenName());
        item->setData(Qt::AccessibleDescriptionRole, selected_[i] ? tr("included") : tr("left out"));
        item->setData(Qt::UserRole, selected_[i]);
        auto* row = new QWidget;
        // Lets the mouse through to the list beneath, which would otherwise get no itemClicked for
        // this row.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(8);
        auto* avatar = new status::AvatarView(row);
        avatar->setFixedSize(38, 38);
        avatar->setImage(user);
        layout->addWidget(avatar);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(new kit::PlainTextLabel(user.name(), row));
        auto* screenName = new kit::PlainTextLabel(QLatin1Char('@') + user.screenName(), row);
        QPalette p = screenName->palette();
        p.setColor(QPalette::WindowText, secondary);
        screenName->setPalette(p);
        names->addWidget(screenName);
        layout->addLayout(names, 1);
        auto* check = new QLabel(row);
        // The fixed size holds the place of the mark even when it is empty, so the names keep
        // their width when a user is left out.
        check->setFixedSize(20, 20);
        if (selected_[i])
            check->setPixmap(kit::Icons::icon(QStringLiteral("Checkmark"), tint_).pixmap(QSize(20, 20)));
        layout->addWidget(check);
        // The list takes ownership of the row widget here; the next clear() removes it together
        // with its item.
        tableView_->setItemWidget(item, row);
    }
    if (current >= 0 && current < tableView_->count())
        tableView_->setCurrentRow(current);
}

void RecipientsViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    // Kept because reload() draws the check marks in this colour, also after later clicks.
    tint_ = tint;
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.alertBackground());
    p.setColor(QPalette::Base, theme.alertBackground());
    p.setColor(QPalette::Text, theme.primaryTextColor());
    p.setColor(QPalette::WindowText, theme.primaryTextColor());
    setPalette(p);
    setAutoFillBackground(true);
    // Starts from the new palette and differs only in its text colour; it must be in place before
    // reload() reads it for the rows.
    QPalette secondary = p;
    secondary.setColor(QPalette::WindowText, theme.secondaryTextColor());
    screenName_->setPalette(secondary);
    reload();
}

} // namespace nuvra::compose_screens
