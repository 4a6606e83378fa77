/*
 * Exercises the composer's draft list with simulated mouse input and compares three places that
 * must agree: the rows on screen, the drafts in the store and the picture files on disk. A test
 * puts drafts in the store, opens the composer, opens the list from it, then clicks, swipes or
 * edits a row and checks what became of the draft. The composer must be open before the list is
 * asked for, while drafts may be stored before or after. Rows and deletions show up with a delay,
 * so they are polled with waitFor rather than read once.
 */
#include "ComposerFixture.h"

#include "compose/AttachmentFiles.h"
#include "compose_screens/DraftViewController.h"
#include "kit/RichTextView.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "status/QuotedStatusView.h"
#include "status/SwipableTableViewCellRecognizer.h"

#include <QDialog>
#include <QTextLayout>

using namespace composertest;

namespace {

class DraftsTest : public ComposerTest {
protected:
    // A stored draft of the account with one picture file of its own, made at `minutesAgo`.
    QString storeDraft(const QString& text, int minutesAgo, const QString& accountId = kDemo) {
        // Each draft gets a newly written file, so a later check of whether that path exists tells
        // which draft's files were deleted.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        const auto file = compose::writeImageFile(image, compose::AttachmentType::image);
        EXPECT_TRUE(file.has_value());
        model::StatusUpdateDraft draft = model::StatusUpdateDraft::make(
            accountId, text, {}, {},
            {model::DraftAttachment::make(*file, std::nullopt, compose::AttachmentType::image, std::nullopt)},
            std::nullopt);
        // The date is set through this handle, but the add below calls object() again. Both must
        // refer to the same data, or the stored draft would lose its chosen age and the order of
        // the rows would no longer be predictable.
        store::Object object = draft.object();
        // Negative seconds move the time back: 5 minutes ago adds -300.
        object.setValue(QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
        EXPECT_FALSE(realm().safeWrite([&] { realm().add(draft.object()); }));
        return file->toLocalFile();
    }

    compose_screens::DraftViewController* openDrafts() {
        QTest::mouseClick(composer_->draftsButton(), Qt::LeftButton);
        compose_screens::DraftViewController* list = nullptr;
        // The helper returns a value, so it can't use an ASSERT macro, which needs a void
        // function. A failed wait is recorded and the caller still gets its pointer, possibly
        // null, which is why the tests assert on it.
        EXPECT_TRUE(waitFor([&] {
            list = window_->findChild<compose_screens::DraftViewController*>();
            return list && list->isVisible();
        }));
        return list;
    }

    // The view that shows a row's text: a label or a painted text.
    static QWidget* draftTextView(kit::TableViewCell* cell) {
        // The search covers nested children, and hidden views are passed over so that a view the
        // cell keeps but doesn't show can't supply the text. The first visible match wins.
        for (QWidget* child : cell->findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            if (qobject_cast<QLabel*>(child) || qobject_cast<kit::RichTextView*>(child))
                return child;
        }
        return nullptr;
    }

    // Gives an empty string when the row has no cell or no visible text view, so it can be polled
    // while the list is still filling.
    static QString rowText(compose_screens::DraftViewController* list, int row) {
        kit::TableViewCell* cell = list->tableView()->cellForRow({0, row});
        QWidget* view = cell ? draftTextView(cell) : nullptr;
        if (auto* label = qobject_cast<QLabel*>(view))
            return label->text();
        if (auto* text = qobject_cast<kit::RichTextView*>(view))
            return text->attributedText().text();
        return {};
    }
};

TEST_F(DraftsTest, TheListShowsTheAccountsDraftsNewestFirstAndRestoresOne) {
    storeDraft(QStringLiteral("older"), 60);
    const QString newerFile = storeDraft(QStringLiteral("newer"), 5);
    // This is the newest draft of all. If the list ignored the account it would take row 0 and
    // make the count 3.
    storeDraft(QStringLiteral("another account's"), 1, kAda);
    // The composer starts with text of its own, so the later comparison shows that restoring a
    // draft replaces it.
    open(QStringLiteral("replaced"));
    compose_screens::DraftViewController* list = openDrafts();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->drafts().count(), 2);
    ASSERT_TRUE(waitFor([&] { return rowText(list, 1) == QStringLiteral("older"); }));
    EXPECT_EQ(rowText(list, 0), QStringLiteral("newer"));

    kit::TableViewCell* first = list->tableView()->cellForRow({0, 0});
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 40, first->height() / 2));
    ASSERT_TRUE(waitFor([&] { return composer_->text() == QStringLiteral("newer"); }));
    ASSERT_EQ(composer_->attachments().size(), 1);
    EXPECT_EQ(composer_->attachments()[0].url.toLocalFile(), newerFile);
    EXPECT_TRUE(QFile::exists(newerFile)) << "the restored attachment keeps its file";
    // What the composer shows is kept as its own draft, a row of its own, once written.
    store::Results others = realm().objects(QStringLiteral("StatusUpdateDraft"));
    // The composer may or may not have written its own draft by now. If it has, that row is left
    // out by its date; if not, there is nothing to leave out.
    if (const std::optional<QDateTime> kept = composer_->keptDraftCreatedAt())
        others = others.filter(QStringLiteral("createdAt != %@"), {*kept});
    // Three drafts were stored and one was restored, which leaves the older one and the other
    // account's.
    EXPECT_EQ(others.count(), 2) << "the restored draft left the store";
    EXPECT_TRUE(composer_->tweetButton()->isEnabled());
}

// A quote draft restored from the list: the quote box spans the composer's column as the text
// does, its text laid out at that width.
TEST_F(DraftsTest, ARestoredQuoteDraftShowsItsQuoteBoxAcrossTheComposer) {
    model::Status quoted = statusMentioning(QStringLiteral("9001"), {});
    quoted.setText(QStringLiteral("The quoted status, long enough to wrap onto a second line in a narrow box"));
    // Built by hand because storeDraft() has no way to pass a quoted status.
    const model::StatusUpdateDraft draft =
        model::StatusUpdateDraft::make(kDemo, QStringLiteral("with a quote"), {}, quoted, {}, std::nullopt);
    ASSERT_FALSE(realm().safeWrite([&] { realm().add(draft.object()); }));
    open();
    compose_screens::DraftViewController* list = openDrafts();
    ASSERT_NE(list, nullptr);
    kit::TableViewCell* row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = list->tableView()->cellForRow({0, 0})) != nullptr; }));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 40, row->height() / 2));
    ASSERT_TRUE(waitFor([&] { return composer_->text() == QStringLiteral("with a quote"); }));
    status::QuotedStatusView* box = composer_->quotedStatusView();
    EXPECT_TRUE(waitFor(
        [&] {
            // The text is filled in before the layout has settled, so the widths are polled too.
            // The quoted text must be exactly 16 px narrower than its box: a 400 px box needs a
            // 384 px text.
            return box->isVisible() && box->width() == composer_->composeField()->width() &&
                   box->text->width() == box->width() - 16;
        },
        5000))
        << "the box is " << box->width() << " wide beside a text " << composer_->composeField()->width()
        << " wide, its quoted text " << box->text->width() << " wide";
    EXPECT_GE(box->height(), box->sizeHint().height());
}

// A long draft's row is as tall as its text at the row's width, and a word longer than the row
// breaks inside it.
TEST_F(DraftsTest, ALongDraftsRowHoldsAllOfItsText) {
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("draft%1 ").arg(i);
    // With no space among these 160 letters, a wrap at word boundaries alone would find no place
    // to break them.
    text += QString(160, QLatin1Char('w'));
    storeDraft(text, 1);
    open();
    compose_screens::DraftViewController* list = openDrafts();
    ASSERT_NE(list, nullptr);
    kit::TableViewCell* row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = list->tableView()->cellForRow({0, 0})) != nullptr; }));
    QWidget* shown = nullptr;
    ASSERT_TRUE(waitFor([&] {
        shown = draftTextView(row);
        return shown && shown->isVisible();
    }));
    // The view may be nested deeper in the cell, so its corner is mapped to the row's coordinates
    // before the two rectangles are compared.
    const QRect inRow(shown->mapTo(row, QPoint(0, 0)), shown->size());
    EXPECT_TRUE(row->rect().contains(inRow)) << "the text lies inside its row";
    // The lines the text needs at the view's width, breaking a long word where it must.
    QTextLayout lines(text, shown->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(option);
    lines.beginLayout();
    int count = 0;
    // The width has to be set before the next createLine(), since it decides how much text this
    // line takes and where the next begins. An invalid line means that the text is used up.
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        line.setLineWidth(shown->width());
        ++count;
    }
    lines.endLayout();
    // A lower bound: 12 lines of 16 px need at least 192 px, and a taller view passes.
    EXPECT_GE(shown->height(), count * QFontMetrics(shown->font()).height())
        << "all " << count << " lines are shown at " << shown->width() << " px";
}

TEST_F(DraftsTest, ASwipedRowDeletesItsDraftAndItsFiles) {
    const QString olderFile = storeDraft(QStringLiteral("older"), 60);
    const QString newerFile = storeDraft(QStringLiteral("newer"), 5);
    open();
    compose_screens::DraftViewController* list = openDrafts();
    ASSERT_NE(list, nullptr);
    kit::TableViewCell* cell = nullptr;
    const bool found = waitFor([&] { return (cell = list->tableView()->cellForRow({0, 0})) != nullptr; });
    ASSERT_TRUE(found);
    const int y = cell->height() / 2;
    const int startX = cell->width() - 60;
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(startX, y));
    // The drag runs left at a constant height in two moves, first by kSlop and then by 120 px
    // more. From x = 340 with a slop of 10 it would pass 330 and end at 210, where the button is
    // released.
    QTest::mouseMove(cell, QPoint(startX - status::SwipableTableViewCellRecognizer::kSlop, y));
    QTest::mouseMove(cell, QPoint(startX - status::SwipableTableViewCellRecognizer::kSlop - 120, y));
    QTest::mouseRelease(cell, Qt::LeftButton, {},
                        QPoint(startX - status::SwipableTableViewCellRecognizer::kSlop - 120, y));
    ASSERT_TRUE(waitFor([&] { return list->drafts().count() == 1; }));
    EXPECT_FALSE(QFile::exists(newerFile)) << "the swiped draft's picture is gone";
    EXPECT_TRUE(QFile::exists(olderFile));
    ASSERT_TRUE(waitFor([&] { return rowText(list, 0) == QStringLiteral("older"); }));

    // Editing mode deletes too.
    QTest::mouseClick(list->editButton(), Qt::LeftButton);
    ASSERT_TRUE(list->isEditing());
    // The cell is fetched again, since the earlier pointer was taken for the row that has been
    // deleted.
    kit::TableViewCell* row = list->tableView()->cellForRow({0, 0});
    ASSERT_NE(row, nullptr);
    QPushButton* remove = nullptr;
    // The button is found by its visible label, so hidden buttons with the same text don't count.
    for (QPushButton* button : row->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == QStringLiteral("Delete"))
            remove = button;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->drafts().count() == 0; }));
    EXPECT_FALSE(QFile::exists(olderFile));
}

} // namespace

namespace {

// Drafts saved or removed elsewhere while the list is open (a failed post saves one, removing the
// account removes them all): the list follows the store, and a row it no longer has is never asked
// for.
TEST_F(DraftsTest, TheOpenListFollowsDraftsSavedAndRemovedElsewhere) {
    // Higher numbers are newer: draft 0 is 60 minutes old and draft 5 is 55. Newest first, that
    // puts draft 5 in row 0 and draft 0 in row 5.
    for (int i = 0; i < 6; ++i)
        storeDraft(QStringLiteral("draft %1").arg(i), 60 - i);
    open();
    compose_screens::DraftViewController* list = openDrafts();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return rowText(list, 5) == QStringLiteral("draft 0"); }));

    // Removes the drafts straight from the store, so the list can learn of it only by following
    // the store.
    ASSERT_FALSE(realm().safeWrite([&] { realm().remove(realm().objects(QStringLiteral("StatusUpdateDraft"))); }));
    ASSERT_TRUE(waitFor([&] { return list->tableView()->numberOfRows(0) == 0; }));
    // Paints at once, with no rows left, so a request for a removed row would happen here and not
    // at some later paint.
    list->tableView()->viewport()->repaint();

    // The same open list must also grow again from empty.
    storeDraft(QStringLiteral("saved meanwhile"), 1);
    ASSERT_TRUE(waitFor([&] { return rowText(list, 0) == QStringLiteral("saved meanwhile"); }));
}

} // namespace
