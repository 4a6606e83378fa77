/*
 * Lists an account's stored drafts in a table and turns row presses, swipes and the edit button
 * into picks or deletions. The table's callbacks read rows by index from the live results in
 * drafts_, which can shrink before the table hears of it, so they check hasRow() first. The delete
 * button and the swipe share a cell's onDelete, which leads to deleteDraft(); that writes without
 * waking this list's observer and then takes the row out itself. Changes made elsewhere come in
 * through draftsToken_ and reload the table. Edit mode and theme colours reach the cells by a
 * reload too, through configure().
 */
#include "compose_screens/DraftViewController.h"

#include "app/Theme.h"
#include "compose/Attachment.h"
#include "kit/Icons.h"
#include "kit/ImageView.h"
#include "kit/LocalImageDataLoader.h"
#include "kit/NavigationItem.h"
#include "kit/RichTextView.h"
#include "kit/TableView.h"
#include "model/AttachmentFolder.h"
#include "status/SwipableTableViewCell.h"
#include "store/Realm.h"
#include "kit/FocusRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuvra::compose_screens {

namespace {

// One draft: its text (hidden when only blanks) over its attachments' thumbnails.
class DraftViewCell : public status::SwipableTableViewCell {
public:
    // The identifier is the one the controller registers and dequeues under, and the loader is
    // shared by all thumbnails of this cell that show local files.
    DraftViewCell()
        : status::SwipableTableViewCell(QStringLiteral("cell")),
          draftText_(new kit::RichTextView(contentView())),
          media_(new QWidget(contentView())),
          deleteButton_(new QPushButton(tr("Delete"), contentView())),
          loader_(std::make_shared<kit::LocalImageDataLoader>(model::attachmentsFolder())) {
        auto* layout = new QVBoxLayout(contentView());
        layout->setContentsMargins(16, 10, 16, 10);
        layout->setSpacing(8);
        auto* top = new QHBoxLayout;
        // Every line of the text, a word too long for the row broken inside it; a press selects the row.
        draftText_->setMaximumLineCount(0);
        draftText_->setMinimumHeight(32);
        draftText_->setAttribute(Qt::WA_TransparentForMouseEvents);
        top->addWidget(draftText_, 1);
        top->addWidget(deleteButton_, 0, Qt::AlignTop);
        layout->addLayout(top);
        auto* mediaLayout = new QHBoxLayout(media_);
        mediaLayout->setContentsMargins(0, 0, 0, 0);
        mediaLayout->setSpacing(4);
        layout->addWidget(media_);
        deleteButton_->setAccessibleName(tr("Delete draft"));
        // onDelete is looked up at the click, so the handler of the latest binding runs, and a
        // cell that has none yet ignores the click.
        QObject::connect(deleteButton_, &QPushButton::clicked, contentView(), [this] {
            if (onDelete)
                onDelete();
        });
        loadSwipeActions();
    }

    // Set by cellForRow() to delete by row id; each new binding replaces it.
    std::function<void()> onDelete;

    // Cells are reused, so every part that depends on the draft is set again here: text, button
    // and thumbnails of the previous row must not show through.
    void configure(const model::StatusUpdateDraft& draft, bool editing, const QColor& textColor) {
        const QString text = draft.text();
        draftText_->setVisible(!text.trimmed().isEmpty());
        if (!text.trimmed().isEmpty()) {
            kit::TextAttributes attributes;
            attributes.font = draftText_->font();
            attributes.foreground = textColor;
            draftText_->setAttributedText(kit::AttributedText(text, attributes));
        }
        deleteButton_->setVisible(editing);
        QLayout* layout = media_->layout();
        // A layout item does not own its widget, so both are deleted; for the stretch at the end
        // widget() is null and only the item goes.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const auto media = draft.media();
        media_->setVisible(media.size() > 0);
        for (const model::DraftAttachment& attachment : media) {
            auto* thumbnail = new kit::ImageView(media_);
            thumbnail->setFixedSize(72, 72);
            thumbnail->setCornerRadius(4);
            const QUrl url(attachment.url());
            kit::ImageRequest request;
            // Twice the 72 px edge, so a thumbnail stays sharp on a screen with a scale factor of
            // 2.
            request.maxPixelSize = QSize(144, 144);
            if (url.isLocalFile()) {
                request.loader = loader_;
                thumbnail->setImageUrl(kit::LocalImageDataLoader::urlForFile(url.toLocalFile()), request);
            } else {
                thumbnail->setImageUrl(url, request);
            }
            layout->addWidget(thumbnail);
        }
        // The stretch keeps the thumbnails at the left. The cast holds because the constructor
        // gives media_ a QHBoxLayout.
        static_cast<QHBoxLayout*>(layout)->addStretch(1);
    }

    int preferredHeight(int width) const override {
        // activate() works in what configure() has just changed before the height is asked for;
        // wrapped text makes that height depend on the width.
        QLayout* layout = contentView()->layout();
        layout->activate();
        const int height = layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
        // 52 is the text's minimum of 32 plus the margins of 10 above and below, so a draft
        // without text or attachments keeps a row of normal height.
        return std::max(height, 52);
    }

    // The swipe runs the same onDelete as the button, but does not need editing mode.
    std::vector<Action> rightSwipeActions() const override {
        return {{kit::Icons::icon(QStringLiteral("xmark"), Qt::white).pixmap(24, 24),
                 [this] {
                     if (onDelete)
                         onDelete();
                 },
                 false}};
    }

private:
    kit::RichTextView* draftText_;
    QWidget* media_;
    QPushButton* deleteButton_;
    std::shared_ptr<kit::LocalImageDataLoader> loader_;
};

} // namespace

DraftViewController::DraftViewController(const model::Account& account, const std::optional<QDateTime>& leaveOut,
                                         QWidget* parent)
    : QWidget(parent),
      tableView_(new kit::TableView(this)),
      closeButton_(new QPushButton(tr("Close"), this)),
      editButton_(new QPushButton(tr("Edit"), this)) {
    setObjectName(QStringLiteral("DraftViewController"));
    // When the store does not open, drafts_ stays null: numberOfRows() then gives 0 and nothing is
    // observed, so the list is simply empty.
    if (store::RealmRef realm = store::Realm::openDefault()) {
        drafts_ = model::StatusUpdateDraft::ofAccount(*realm, account.id(), leaveOut);
    }
    kit::NavigationItem::of(this)->setTitle(tr("Drafts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    bar->addWidget(closeButton_);
    auto* title = new QLabel(tr("Drafts"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    bar->addWidget(title, 1);
    bar->addWidget(editButton_);
    layout->addLayout(bar);
    layout->addWidget(tableView_, 1);
    closeButton_->setDefault(true);
    kit::FocusRing::attach(closeButton_);
    kit::FocusRing::attach(editButton_);
    // The factory has to be known before reloadData() below asks for cells.
    tableView_->registerCell(QStringLiteral("cell"), [] { return new DraftViewCell; });
    tableView_->setEstimatedRowHeight(80);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setAccessibleName(tr("Drafts"));
    connect(closeButton_, &QPushButton::clicked, this, &DraftViewController::close);
    connect(editButton_, &QPushButton::clicked, this, [this] { setEditing(!editing_); });
    tableView_->reloadData();
    if (!drafts_.isNull())
        draftsToken_ = drafts_.observe([this](const store::CollectionChange& change) {
            // A row this list deletes itself goes with its animation: the counts agree by then.
            if (tableView_->numberOfRows(0) != drafts_.count() || !change.modifications.isEmpty())
                tableView_->reloadData();
        });
    registerForThemeChanges();
}

// The reload binds the cells again, which shows or hides their delete buttons; while editing_ is
// set, didSelectRow() ignores presses.
void DraftViewController::setEditing(bool editing) {
    editing_ = editing;
    editButton_->setText(editing ? tr("Done") : tr("Edit"));
    tableView_->reloadData();
}

int DraftViewController::numberOfRows(const kit::TableView&, int) const {
    return drafts_.isNull() ? 0 : int(drafts_.count());
}

// The drafts are live: one removed elsewhere leaves the table a row it has not heard of yet (the
// list's reload is on its way); such a row shows nothing until then.
bool DraftViewController::hasRow(int row) const {
    return !drafts_.isNull() && row >= 0 && row < drafts_.count();
}

// The store's row id names a draft wherever it stands: with ids 9, 7, 4, removing 7 moves 4 from
// row 2 to row 1 under the same identifier. The "gone-" prefix cannot clash with an id, which is a
// plain number.
QString DraftViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    if (!hasRow(path.row))
        return QStringLiteral("gone-%1").arg(path.row);
    return QString::number(drafts_.rowIds().at(size_t(path.row)));
}

kit::TableViewCell* DraftViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    // The cast relies on DraftViewCell being what the constructor registers for "cell".
    auto* cell = static_cast<DraftViewCell*>(table.dequeueReusableCell(QStringLiteral("cell")));
    if (!hasRow(path.row))
        return cell;
    const model::StatusUpdateDraft draft(drafts_.at(path.row));
    cell->configure(draft, editing_, palette().color(QPalette::WindowText));
    // The handler keeps the id, not the index, as rows may shift before the click. With ids 9, 7,
    // 4, the cell made for 4 at row 2 finds it at index 1 once 7 is gone; an id no longer listed
    // deletes nothing.
    const qint64 rowId = drafts_.rowIds().at(size_t(path.row));
    cell->onDelete = [this, rowId] {
        const auto& ids = drafts_.rowIds();
        const auto it = std::find(ids.begin(), ids.end(), rowId);
        if (it != ids.end())
            deleteDraft(int(it - ids.begin()));
    };
    return cell;
}

void DraftViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
    if (editing_ || !hasRow(path.row))
        return;
    // Draft and handler are copied to locals first, so that nothing after close() reads a member
    // of this view.
    const model::StatusUpdateDraft draft(drafts_.at(path.row));
    const auto select = didSelectDraft;
    close();
    if (select && !draft.isNull())
        select(draft);
}

// The order matters: the write comes first, and if safeWrite() reports a failure, the files and
// the table row stay as they are. remove() hands back the files, which are deleted only once the
// draft is out of the store.
void DraftViewController::deleteDraft(int row) {
    if (row < 0 || row >= drafts_.count())
        return;
    store::RealmRef realm = store::Realm::openDefault();
    const model::StatusUpdateDraft draft(drafts_.at(row));
    QStringList files;
    // The row goes with its own animation: the list's observer is not told of this write.
    if (realm->safeWrite({&draftsToken_}, [&] { files = model::StatusUpdateDraft::remove(draft, *realm); }))
        return;
    model::StatusUpdateDraft::deleteAttachmentFiles(files);
    // drafts_ has already shrunk here: of three drafts two are left, which is the count the table
    // reaches by dropping this row.
    tableView_->deleteRows({kit::IndexPath{0, row}});
}

// closed() is emitted in either case; a window is closed only when this view sits inside another
// one, not when it is itself the top level.
void DraftViewController::close() {
    emit closed();
    if (QWidget* w = window(); w && w != this)
        w->close();
}

// The palette is set before the reload because cellForRow() takes the text colour from its
// WindowText entry.
void DraftViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.secondaryBackground());
    p.setColor(QPalette::Base, theme.secondaryBackground());
    p.setColor(QPalette::WindowText, theme.primaryTextColor());
    p.setColor(QPalette::Text, theme.primaryTextColor());
    setPalette(p);
    setAutoFillBackground(true);
    tableView_->reloadData();
}

} // namespace nuvra::compose_screens
