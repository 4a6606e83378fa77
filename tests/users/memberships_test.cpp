/*
 * Drives the form that puts a user on the account's lists or takes them off, against the service
 * the fixture runs. Each test presents the form in a dialog, waits until lists and memberships
 * have both arrived, then clicks rows and reads the Save button or the requests sent. Rows are
 * found by list id, so the tests do not depend on the order of the lists.
 */
#include "UsersFixture.h"

#include "kit/TableViewCell.h"
#include "users/ManageUserListsViewController.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

using namespace userstest;
using users::ManageUserListsViewController;

namespace {

// The user these tests present starts on kQtFolks and not on kPrivateReads, so one click on each
// makes one removal and one addition.
const QString kQtFolks = QStringLiteral("1600000000000000001");
const QString kPrivateReads = QStringLiteral("1600000000000000002");

class MembershipsTest : public UsersTest {
protected:
    // The layout makes the form a child of the dialog, so sheet_ owns it. A second call replaces
    // the dialog and deletes the form returned before.
    ManageUserListsViewController* present(const QString& userId, const QString& screenName) {
        model::User user = model::User::make();
        user.setId(userId);
        user.setScreenName(screenName);
        user.setName(screenName.toUpper());
        sheet_ = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(sheet_.get());
        auto* form = new ManageUserListsViewController(account_, user);
        layout->addWidget(form);
        sheet_->resize(420, 560);
        sheet_->show();
        return form;
    }
    static int rowOf(ManageUserListsViewController* form, const QString& listId) {
        for (size_t i = 0; i < form->lists().size(); ++i)
            if (form->lists()[i].id() == listId)
                return int(i);
        return -1;
    }
    void click(ManageUserListsViewController* form, const QString& listId) {
        const int row = rowOf(form, listId);
        ASSERT_GE(row, 0);
        // A row out of sight may have no cell, so the row is brought into view and its cell
        // awaited before the click.
        form->tableView()->scrollToRow({0, row});
        ASSERT_TRUE(waitFor([&] { return form->tableView()->cellForRow({0, row}) != nullptr; }));
        QWidget* cell = form->tableView()->cellForRow({0, row});
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(20, cell->height() / 2));
    }
    std::unique_ptr<QDialog> sheet_;
};

TEST_F(MembershipsTest, TheOwnListsShowTheirMarksAndSaveFollowsTheChanges) {
    ManageUserListsViewController* form = present(QStringLiteral("1000000003"), QStringLiteral("grace_hopper"));
    ASSERT_TRUE(waitFor([&] { return form->membershipsLoaded() && form->lists().size() == 3; }));
    for (const model::TwitterList& list : form->lists())
        EXPECT_EQ(list.user().id(), kDemo) << "lists the account does not own are left out";
    EXPECT_EQ(form->initialMemberships(), (QSet<QString>{kQtFolks, QStringLiteral("1600000000000000003")}));
    EXPECT_FALSE(form->saveButton()->isEnabled());

    // Save follows the difference from the initial memberships, not the number of clicks: one
    // click differs, two cancel out.
    click(form, kPrivateReads);
    EXPECT_TRUE(form->saveButton()->isEnabled());
    click(form, kPrivateReads);
    EXPECT_FALSE(form->saveButton()->isEnabled()) << "toggled back: nothing to save";
}

TEST_F(MembershipsTest, SaveSendsEveryChangeAtOnceAndNamesEachRefusal) {
    BannerRecorder banners;
    ManageUserListsViewController* form = present(QStringLiteral("1000000003"), QStringLiteral("grace_hopper"));
    ASSERT_TRUE(waitFor([&] { return form->membershipsLoaded() && form->lists().size() == 3; }));
    click(form, kPrivateReads); // add
    click(form, kQtFolks);      // remove
    // Only removals are refused, so one save holds both an addition that succeeds and a removal
    // that fails.
    ASSERT_TRUE(
        service->setFault(QJsonObject{{QStringLiteral("route"), QStringLiteral("/1.1/lists/members/destroy.json")},
                                      {QStringLiteral("status"), 500}}));
    service->clearRequests();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Read straight after the click, before the event loop can deliver an answer.
    EXPECT_TRUE(form->isSaving());
    ASSERT_TRUE(waitFor([&] { return !sheet_->isVisible(); })) << "closes once both are answered";
    const QList<QUrlQuery> created = requestsTo(QStringLiteral("/1.1/lists/members/create.json"));
    const QList<QUrlQuery> destroyed = requestsTo(QStringLiteral("/1.1/lists/members/destroy.json"));
    ASSERT_EQ(created.size(), 1);
    ASSERT_EQ(destroyed.size(), 1);
    EXPECT_EQ(created[0].queryItemValue(QStringLiteral("list_id")), kPrivateReads);
    EXPECT_EQ(created[0].queryItemValue(QStringLiteral("user_id")), QStringLiteral("1000000003"));
    // The whole list is compared: the refused removal posts its banner and the addition that
    // succeeded posts none.
    EXPECT_EQ(banners.posted, QStringList{QStringLiteral("-Cannot remove @grace_hopper from Qt folks")});
}

} // namespace
