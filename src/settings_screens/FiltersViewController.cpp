/*
 * Shows three observed store queries (words, users, applications) as the three sections of one
 * table, and lets the user add words and delete rows. The table pulls its counts, ids and cells
 * from the query results, and handleChange turns each store report into table updates. Adding and
 * deleting therefore only write to the store or call the service; neither touches the table
 * itself. Rows can move while a menu is open or a request runs, so anything that acts later
 * remembers a row's id and looks up its position again.
 */
#include "settings_screens/FiltersViewController.h"
#include "model/Announcements.h"

#include "app/EventAlertView.h"
#include "kit/Alerts.h"
#include "kit/NavigationItem.h"
#include "kit/PlainTextLabel.h"
#include "model/AccountClient.h"
#include "model/SourceAnchor.h"
#include "model/StoreAccess.h"
#include "platform/LogCategories.h"
#include "platform/NotificationCenter.h"
#include "settings/MuteActions.h"
#include "settings/MuteFilters.h"
#include "status/SimpleTableViewCell.h"
#include "status/StatusFonts.h"
#include "api/FailureMessage.h"
#include "platform/Guarded.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuvra::settings_screens {

namespace {

const QString kCell = QStringLiteral("cell");
// What a window manager's title bar takes beside the title: the window's icon, its buttons and
// their margins.
constexpr int kTitleBarButtonsWidth = 160;

// A filter row: its text, and in editing mode a delete control at the trailing edge.
class FilterCell : public status::SimpleTableViewCell {
public:
    FilterCell()
        : status::SimpleTableViewCell(Style::defaultStyle, kCell), delete_(new kit::RowDeleteControl(24, this)) {}
    // Call this after the label's text is set, since the delete control is configured with that
    // text.
    void setEditing(bool editing) { delete_->configure(textLabel()->text(), editing); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The base class goes first, so that the label width set below is the one that stays.
        status::SimpleTableViewCell::resizeEvent(event);
        // The control sits 16 pixels from the right edge, centred vertically, and the label stops
        // 8 pixels before it. In a cell 320 wide with a control 24 wide, the control starts at 280
        // and the label ends at 272.
        delete_->move(width() - 16 - delete_->width(), (height() - delete_->height()) / 2);
        if (delete_->isVisible())
            textLabel()->resize(delete_->x() - textLabel()->x() - 8, textLabel()->height());
    }

private:
    kit::RowDeleteControl* delete_;
};

// The plain name of a client from its stored anchor markup; the markup itself when it holds none.
QString clientName(const QString& client) {
    const QString name = model::anchorText(client);
    return name.isEmpty() ? client : name;
}

} // namespace

// tableView_ is read from list_, so list_ has to stay declared before tableView_ in the class:
// members are initialised in the order of their declaration.
FiltersViewController::FiltersViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      accountId_(account.id()),
      list_(new kit::EditableList(this, QStringLiteral("Mute filters"),
                                  [this](kit::IndexPath path) { deleteRow(path); })),
      tableView_(list_->tableView()) {
    kit::NavigationItem::of(this)->setTitle(QStringLiteral("Mute filters"));
    setWindowTitle(QStringLiteral("Mute filters"));
    setAccessibleName(QStringLiteral("Mute filters"));
    list_->registerRow(kCell, [] { return new FilterCell; });

    // If the store cannot be opened, the three results stay null. The other methods test for that,
    // so the screen then shows its headers with no rows.
    if (const store::RealmRef realm = model::openStore()) {
        keywords_ = settings::KeywordFilter::ofAccount(*realm, accountId_);
        users_ = settings::UserFilter::ofAccount(*realm, accountId_);
        clients_ = settings::ClientFilter::ofAccount(*realm, accountId_);
    }
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    // Each query gets its own observer, which carries its section number so that one handler can
    // serve all three. The loop relies on the Section values being consecutive.
    for (int section = keywordsSection; section <= clientsSection; ++section) {
        if (results(section).isNull())
            continue;
        notificationTokens_.push_back(results(section).observe(platform::guarded(
            this, [this, section](const store::CollectionChange& change) { handleChange(section, change); })));
    }
    // This comes last because onThemeChange uses list_ and reloads the table. Until it has run,
    // tint_ and rowBackground_ are invalid colours, which the cell and footer code checks for.
    registerForThemeChanges();
}

// Any section other than words or users yields the applications, so callers must pass a valid
// section. The reference is to a member and follows its later changes.
const store::Results& FiltersViewController::results(int section) const {
    switch (section) {
    case keywordsSection: return keywords_;
    case usersSection: return users_;
    default: return clients_;
    }
}

// Store reports give bare row numbers within one query; the table needs them paired with the
// section. Deleting the third muted user, row 2, becomes the path {1, 2}.
void FiltersViewController::handleChange(int section, const store::CollectionChange& change) {
    switch (change.kind) {
    // The first report of any one query reloads the whole table, not just its own section.
    case store::CollectionChange::Kind::Initial: tableView_->reloadData(); break;
    case store::CollectionChange::Kind::Update: {
        kit::TableViewUpdates updates;
        for (int row : change.deletions)
            updates.deletions.append({section, row});
        for (int row : change.insertions)
            updates.insertions.append({section, row});
        for (int row : change.modifications)
            updates.reloads.append({section, row});
        tableView_->performBatchUpdates(updates);
        break;
    }
    case store::CollectionChange::Kind::Error:
        // The rows stay as they were; nothing this screen can do mends the store.
        qCWarning(lcSettings) << "mute filters could not be read:" << change.error;
        break;
    }
}

// Reads the query rather than the cells, so rows scrolled out of view are included. The texts must
// match those set in cellForRow; keywordRefusal also relies on them to find words already muted.
QStringList FiltersViewController::rowTexts(int section) const {
    QStringList out;
    const store::Results& list = results(section);
    if (list.isNull())
        return out;
    for (const store::Object& object : list) {
        switch (section) {
        case keywordsSection: out << settings::KeywordFilter(object).keyword(); break;
        case usersSection: out << QStringLiteral("@") + settings::UserFilter(object).userScreenName(); break;
        default: out << clientName(settings::ClientFilter(object).client()); break;
        }
    }
    return out;
}

int FiltersViewController::numberOfRows(const kit::TableView&, int section) const {
    const store::Results& list = results(section);
    return list.isNull() ? 0 : int(list.count());
}

// The id is built from the store's row id, not from the position, so it still names the same
// filter after other rows come or go. The section in front keeps equal row ids of different
// queries apart: "0:7" is a word, "1:7" a user.
QString FiltersViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    const store::Results& list = results(path.section);
    return QString::number(path.section) + QLatin1Char(':') + QString::number(list.rowIds()[size_t(path.row)]);
}

kit::TableViewCell* FiltersViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    // The cast holds because the constructor registered a factory for kCell that makes FilterCell
    // objects.
    auto* cell = static_cast<FilterCell*>(table.dequeueReusableCell(kCell));
    const store::Object object = results(path.section).at(path.row);
    switch (path.section) {
    case keywordsSection: cell->textLabel()->setText(settings::KeywordFilter(object).keyword()); break;
    case usersSection:
        cell->textLabel()->setText(QStringLiteral("@") + settings::UserFilter(object).userScreenName());
        break;
    default: cell->textLabel()->setText(clientName(settings::ClientFilter(object).client())); break;
    }
    // Words and names are free text; without this, QLabel could take one that looks like HTML for
    // markup and render it.
    cell->textLabel()->setTextFormat(Qt::PlainText);
    // Reused cells may come from the other mode, so the editing state is set each time, after the
    // text it depends on.
    cell->setEditing(list_->isEditing());
    if (rowBackground_.isValid())
        cell->setBackgroundColor(rowBackground_);
    return cell;
}

// Rows have nothing to open, so a click just clears the selection again.
void FiltersViewController::didSelectRow(kit::TableView& table, kit::IndexPath) {
    table.selectRow(std::nullopt);
}

void FiltersViewController::contextMenuRequested(kit::TableView&, kit::IndexPath path, const QPoint& globalPosition) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu does not block, so rows may shift before "Delete" is chosen. The row is remembered
    // by id and looked up then; if it has gone meanwhile, nothing is deleted.
    const QString rowId = tableView_->identifierForRow(path);
    menu->addAction(tr("Delete"), this, [this, rowId] {
        if (const std::optional<kit::IndexPath> current = tableView_->indexPathForIdentifier(rowId))
            deleteRow(*current);
    });
    menu->popup(globalPosition);
}

// Only the words section has a footer, for the "Mute words" button. This must agree with
// viewForFooterInSection, which returns null for the other two.
int FiltersViewController::heightForFooterInSection(const kit::TableView&, int section) const {
    return section == keywordsSection ? 48 : 0;
}

QWidget* FiltersViewController::viewForHeaderInSection(kit::TableView&, int section) {
    // Indexed by section, so the titles must stay in the order of the Section values.
    static const QString kTitles[] = {QStringLiteral("Muted words"), QStringLiteral("Muted users"),
                                      QStringLiteral("Muted applications")};
    return list_->sectionHeader(kTitles[section]);
}

QWidget* FiltersViewController::viewForFooterInSection(kit::TableView&, int section) {
    if (section != keywordsSection)
        return nullptr;
    // The table owns the band and deletes it when it leaves; its button goes with it.
    auto* band = new QWidget;
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(QStringLiteral("Mute words"), band);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(status::systemFont(15, QFont::DemiBold));
    // The colour is written into the style sheet when the band is built, so a later tint shows
    // only in a band built after it. Before a theme has arrived, the palette's highlight colour
    // stands in.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 18px; border: none; "
                                         "color: %1; }")
                              .arg(tint_.isValid() ? tint_.name() : QStringLiteral("palette(highlight)")));
    connect(button, &QPushButton::clicked, this, &FiltersViewController::showAddKeywordAlert);
    layout->addWidget(button);
    // Kept in a QPointer, which turns null by itself when the table deletes the band.
    addWordButton_ = button;
    return band;
}

// Blankness is judged on the trimmed text, but the search for a duplicate compares the text
// exactly, spaces and case included. With "cat" muted, "cat" is refused while "Cat" and " cat" are
// accepted.
QString FiltersViewController::keywordRefusal(const QString& keyword) const {
    if (keyword.trimmed().isEmpty())
        return tr("Type a word or phrase to mute.");
    if (rowTexts(keywordsSection).contains(keyword))
        return tr("“%1” is already muted.").arg(keyword);
    return QString();
}

void FiltersViewController::showAddKeywordAlert() {
    // One alert at a time: a second request brings the open one forward. The dialog deletes itself
    // on closing, which clears this QPointer and lets the next call build a new one.
    if (alert_) {
        alert_->raise();
        return;
    }
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Create new mute filter"));
    dialog->setWindowModality(Qt::WindowModal);
    // Wide enough for the window manager to show the whole title, in bold, beside its icon and
    // buttons.
    QFont titleBarFont = dialog->font();
    titleBarFont.setBold(true);
    dialog->setMinimumWidth(QFontMetrics(titleBarFont).horizontalAdvance(dialog->windowTitle()) +
                            kTitleBarButtonsWidth);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Create new mute filter"), dialog);
    title->setFont(status::systemFont(15, QFont::DemiBold));
    layout->addWidget(title);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("keyword"));
    field->setPlaceholderText(QStringLiteral("Filter words"));
    field->setAccessibleName(QStringLiteral("Filter words"));
    layout->addWidget(field);
    auto* reason = new kit::PlainTextLabel(dialog); // may quote the typed words
    reason->setObjectName(QStringLiteral("reason"));
    reason->setWordWrap(true);
    reason->setStyleSheet(QStringLiteral("color: #d70015;"));
    reason->hide();
    layout->addWidget(reason);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    // Return in the text field then triggers Save.
    save->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The button box only reports the click and does not close the dialog, so a refused word
    // leaves it open with the reason shown and the typed text intact. The captured widgets are
    // children of the dialog, as is the button box that sends the signal, so they exist whenever
    // this runs.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, dialog, field, reason] {
        // Stored exactly as typed: spaces around a phrase are part of what is matched.
        const QString keyword = field->text();
        const QString refusal = keywordRefusal(keyword);
        if (!refusal.isEmpty()) {
            reason->setText(refusal);
            reason->show();
            field->setFocus();
            return;
        }
        // No row is added here; it appears when the store reports the new filter to handleChange.
        settings::MuteActions::muteKeyword(accountId_, keyword);
        dialog->accept();
    });
    // The reason goes as soon as the user edits the text, since it may no longer apply; it is
    // worked out again at the next Save.
    connect(field, &QLineEdit::textEdited, reason, &QLabel::hide);
    alert_ = dialog;
    dialog->show();
    field->setFocus();
}

void FiltersViewController::deleteRow(kit::IndexPath path) {
    const store::Results& list = results(path.section);
    // The path comes from outside and may be out of date, so a row beyond the current results is
    // ignored.
    if (list.isNull() || path.row < 0 || path.row >= list.count())
        return;
    const store::Object object = list.at(path.row);
    // Words and applications exist only as store objects here and go at once; a user must first be
    // unmuted by the service.
    if (path.section != usersSection) {
        deleteObject(object);
        return;
    }
    const settings::UserFilter filter(object);
    const QString screenName = filter.userScreenName();
    const auto client = model::storedAccountClient(accountId_);
    // Captures only a copy of the name, not the controller, so the banner can still be posted if
    // the screen has closed before the request fails.
    const auto failed = [screenName](const QString& why) {
        model::Announcements::postError(tr("Could not unmute @%1: %2").arg(screenName, why));
    };
    if (!client) {
        failed(tr("the account cannot sign in"));
        return;
    }
    // The filter goes once the service has unmuted; the row stays while the request runs and when
    // it fails.
    const qint64 rowId = list.rowIds()[size_t(path.row)];
    client->unmuteUser(filter.userId(),
                       platform::guarded(this,
                                         [this, rowId](const api::JSON&, const api::HTTPResponse&) {
                                             // The position is looked up afresh from the row id.
                                             // If the user stood at row 3 and row 1 was deleted
                                             // during the request, the filter is now found at row
                                             // 2. If it has already gone, there is nothing left to
                                             // delete.
                                             const store::RowIds& ids = users_.rowIds();
                                             const auto found = std::find(ids.begin(), ids.end(), rowId);
                                             if (found != ids.end())
                                                 deleteObject(users_.at(found - ids.begin()));
                                         }),
                       [failed](const api::RequestError& error) { failed(api::failureMessage(error)); });
}

void FiltersViewController::deleteObject(const store::Object& object) {
    const store::RealmRef realm = model::openStore();
    if (!realm)
        return;
    // The row leaves the table through the store's report, not from here. A failed write is only
    // logged, without a banner.
    if (const auto error = realm->safeWrite([&] { realm->remove(object); }))
        qCWarning(lcSettings) << "a mute filter could not be deleted:" << error->message;
}

// The colours are stored before the reload because cellForRow and the footer read them while the
// table asks for its views again.
void FiltersViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    tint_ = tint;
    rowBackground_ = theme.mainBackground();
    list_->setColors(theme.secondaryBackground(), tint, theme.secondaryTextColor());
    tableView_->reloadData();
}

} // namespace nuvra::settings_screens
