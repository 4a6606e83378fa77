/*
 * Shows a searchable list of people and hands the clicked one to a callback. The rows live in
 * users_, which showUsers() replaces as a whole, first with the followed users from the store and
 * later with the users of a search reply; the table reads them back through the data source
 * methods. A counter raised for each search lets the callbacks drop an answer that belongs to an
 * earlier one. showUsers() and showError() switch between the table and the message view, so that
 * one of the two is visible at a time.
 */
#include "messages/UserPickerViewController.h"

#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "model/AccountClient.h"
#include "model/AccountRows.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "status/UserTableViewCell.h"
#include "store/Realm.h"
#include "platform/Guarded.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvra::messages {

UserPickerViewController::UserPickerViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      client_(model::accountClient(account)),
      searchBar_(new kit::SearchBar(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this)),
      tableView_(new kit::TableView(this)),
      emptyView_(new kit::EmptyStateView(this)) {
    platform::assertMainThread("UserPickerViewController");
    setObjectName(QStringLiteral("UserPickerViewController"));
    setWindowTitle(tr("Start conversation"));
    kit::NavigationItem::of(this)->setTitle(tr("Start conversation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 8, 8, 8);
    top->addWidget(cancelButton_);
    top->addWidget(searchBar_, 1);
    layout->addLayout(top);
    layout->addWidget(tableView_, 1);
    layout->addWidget(emptyView_, 1);
    emptyView_->hide();
    cancelButton_->setFlat(true);
    connect(cancelButton_, &QPushButton::clicked, this, &UserPickerViewController::done);
    searchBar_->setPlaceholderText(tr("Search for people"));
    connect(searchBar_, &kit::SearchBar::textEdited, this, &UserPickerViewController::search);
    tableView_->setAccessibleName(tr("People"));
    tableView_->registerCell(QString(status::UserTableViewCell::kReuseIdentifierName),
                             [] { return new status::UserTableViewCell(); });
    tableView_->setEstimatedRowHeight(140);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);

    std::vector<model::User> followed;
    store::StoreError error;
    if (const store::RealmRef realm = store::Realm::openDefault(&error)) {
        const model::AccountFollowing following = model::AccountFollowing::find(*realm, account_.id());
        // An account without a stored following row opens with an empty table; the error view is
        // kept for a store that cannot be opened.
        if (!following.isNull())
            for (const model::User& user : following.following())
                followed.push_back(user);
        // usersChanged is emitted here before the opener can connect to it, so the first rows have
        // to be read through users().
        showUsers(std::move(followed));
    } else {
        qCWarning(lcMessages) << "the store cannot be opened for the people picker";
        showError(tr("People cannot be read"));
    }
    // Both handlers use the child widgets and users_, so registering waits until these are set up.
    registerForThemeChanges();
    registerForTextSizeChanges();
    resize(420, 560);
}

UserPickerViewController::~UserPickerViewController() {
    searchTask_.cancel();
    // The table holds this object as its data source and delegate. Left to ~QWidget, it would be
    // deleted after users_ and the overrides of this class are gone.
    delete tableView_;
    tableView_ = nullptr;
}

void UserPickerViewController::search(const QString& text) {
    // Clearing the field keeps the rows on screen and lets a running search finish.
    if (text.trimmed().isEmpty())
        return;
    searchTask_.cancel();
    if (!client_) {
        showError(tr("The account cannot sign in"));
        return;
    }
    // Cancelling may come too late for a reply already on its way, so each callback keeps its own
    // number. Typing "an" and then "ann" gives 1 and 2; a late reply to "an" compares 1 with 2 and
    // is dropped.
    const quint64 generation = ++searchGeneration_;
    searchTask_ = client_->searchPeople(
        text, {.page = std::nullopt, .count = kSearchCount, .includeEntities = true},
        platform::guarded(this,
                          [this, generation](const api::JSON& reply, const api::HTTPResponse&) {
                              if (generation != searchGeneration_)
                                  return;
                              const std::optional<api::JSON::Array> elements = reply.asArray();
                              if (!elements)
                                  return;
                              std::vector<model::User> found;
                              // Elements that are not a user are skipped, so a reply of 100
                              // elements may give fewer rows.
                              for (const api::JSON& element : *elements)
                                  if (std::optional<model::User> user = model::User::fromJson(element))
                                      found.push_back(std::move(*user));
                              showUsers(std::move(found));
                          }),
        platform::guarded(this, [this, generation](const api::RequestError& error) {
            // A search replaced by the next keystroke ends as a cancellation, which must not hide
            // the rows behind an error.
            if (error.isCancellation() || generation != searchGeneration_)
                return;
            qCDebug(lcMessages) << "people search failed:" << error.description();
            showError(tr("Cannot search for people"));
        }));
}

void UserPickerViewController::showUsers(std::vector<model::User> users) {
    // The new users must be in place before reloadData(), since the table asks numberOfRows() and
    // cellForRow() for them.
    users_ = std::move(users);
    emptyView_->hide();
    tableView_->show();
    tableView_->reloadData();
    emit usersChanged();
}

// Leaves users_ as it is: users() still returns the last rows while the table is hidden, and the
// next showUsers() brings the table back.
void UserPickerViewController::showError(const QString& text) {
    emptyView_->showMessage(text);
    tableView_->hide();
    emptyView_->show();
}

void UserPickerViewController::done() {
    emit closeRequested();
}

int UserPickerViewController::numberOfRows(const kit::TableView&, int) const {
    return int(users_.size());
}

QString UserPickerViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    return path.row < int(users_.size()) ? users_[path.row].id() : QString();
}

kit::TableViewCell* UserPickerViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    // The cast relies on the constructor having registered this identifier with a factory that
    // makes UserTableViewCell.
    auto* cell = static_cast<status::UserTableViewCell*>(
        table.dequeueReusableCell(QString(status::UserTableViewCell::kReuseIdentifierName)));
    cell->configure(users_.at(path.row));
    return cell;
}

void UserPickerViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
    searchBar_->endEditing();
    // The callback gets a reference into users_, which ends when the next showUsers() replaces the
    // vector; a receiver that needs the user longer must copy it.
    if (didSelectUser && path.row < int(users_.size()))
        didSelectUser(users_[path.row]);
}

void UserPickerViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.secondaryBackground()}});
    // Qt paints a child widget's own Window colour only when it fills its background, so the
    // palette alone would not show.
    setAutoFillBackground(true);
    kit::setPaletteColors(tableView_->viewport(), {{QPalette::Base, theme.secondaryBackground()},
                                                   {QPalette::Window, theme.secondaryBackground()}});
    tableView_->viewport()->setAutoFillBackground(true);
    kit::setPaletteColors(emptyView_, {{QPalette::WindowText, theme.secondaryTextColor()},
                                       {QPalette::Window, theme.secondaryBackground()},
                                       {QPalette::Highlight, tint}});
    theme.applyTextFieldPalette(searchBar_->lineEdit(), tint);
    kit::setPaletteColors(cancelButton_, {{QPalette::ButtonText, tint}});
}

void UserPickerViewController::onTextSizeChange(double) {
    if (!users_.empty())
        tableView_->reloadDataRemeasuredSoon();
}

} // namespace nuvra::messages
