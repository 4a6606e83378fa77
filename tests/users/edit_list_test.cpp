/*
 * Runs the list form inside a dialog against the local service and checks both ends of a save: the
 * request that was sent and the stored list afterwards. Each test stores a list, presents the form
 * on it, edits through the widgets and clicks Save. The answer comes asynchronously, so success is
 * awaited as the closing of the sheet and a refusal as a visible alert.
 */
#include "UsersFixture.h"

#include "users/EditListViewController.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace userstest;
using users::EditListViewController;

namespace {

// Used both to pick out the recorded requests and as the route of the fault, so the two always
// mean the same call.
const QString kUpdatePath = QStringLiteral("/1.1/lists/update.json");

class EditListTest : public UsersTest {
protected:
    // Adding with Modified updates a list that already has this id instead of failing on it. The
    // returned list reads the stored row after the write, which lets a test check the stored name
    // through it.
    model::TwitterList storedList(const QString& id, const QString& name, bool isPrivate) {
        model::TwitterList list = model::TwitterList::make();
        list.setId(id);
        list.setName(name);
        list.setDesc(QStringLiteral("old words"));
        list.setIsPrivate(isPrivate);
        model::User owner = model::User::make();
        owner.setId(kDemo);
        owner.setScreenName(QStringLiteral("nuvra_demo"));
        list.setUser(owner);
        EXPECT_FALSE(realm().safeWrite([&] { realm().add(list.object(), store::UpdatePolicy::Modified); }));
        return list;
    }
    // The form in a sheet, as the host presents it.
    EditListViewController* present(const model::TwitterList& list) {
        // Replacing the sheet deletes the previous one together with its form, so a form pointer
        // from an earlier present() must not be used after this.
        sheet_ = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(sheet_.get());
        auto* form = new EditListViewController(account_, list);
        layout->addWidget(form);
        sheet_->resize(480, 560);
        sheet_->show();
        return form;
    }
    std::unique_ptr<QDialog> sheet_;
};

TEST_F(EditListTest, SavingSendsTheFormAndStoresTheAnswerThenCloses) {
    struct Case {
        const char* id;
        bool isPrivate;
        const char* mode;
    };
    // The switch shows the opposite of isPrivate: it is on for a public list, and the mode sent
    // must say the same as the list did.
    for (const Case& c : {Case{"1600000000000000001", false, "public"}, Case{"1600000000000000002", true, "private"}}) {
        SCOPED_TRACE(c.id);
        // Requests add up over the loop; without this the second case would find two.
        service->clearRequests();
        const model::TwitterList list = storedList(QString::fromLatin1(c.id), QStringLiteral("Old name"), c.isPrivate);
        EditListViewController* form = present(list);
        EXPECT_EQ(form->visibilityRow()->toggle()->isChecked(), !c.isPrivate);
        // Cleared first because key clicks add to the text already in the field.
        form->nameRow()->textField()->clear();
        QTest::keyClicks(form->nameRow()->textField(), QStringLiteral("New name"));
        form->descriptionRow()->textView()->clear();
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(form->isSaving());
        EXPECT_FALSE(form->saveButton()->isVisible()) << "no second save while one runs";
        ASSERT_TRUE(waitFor([&] { return !sheet_->isVisible(); }));
        const QList<QUrlQuery> sent = requestsTo(kUpdatePath);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("list_id")), QString::fromLatin1(c.id));
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("name")), QStringLiteral("New name"));
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("mode")), QString::fromLatin1(c.mode));
        // queryItemValue() gives an empty string for a missing item as well, so only
        // hasQueryItem() proves that the description was sent.
        EXPECT_TRUE(sent[0].hasQueryItem(QStringLiteral("description"))) << "an emptied description is sent empty";
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("description")), QString());
        realm().refresh();
        EXPECT_EQ(list.name(), QStringLiteral("New name")) << "the stored list takes the answer";
    }
}

TEST_F(EditListTest, ARefusalSaysCannotUpdateListWithTheServicesMessageAndKeepsTheForm) {
    const model::TwitterList list =
        storedList(QStringLiteral("1600000000000000001"), QStringLiteral("Qt folks"), false);
    // Set before the click so that the save meets the refusal.
    ASSERT_TRUE(
        service->setFault(QJsonObject{{QStringLiteral("route"), kUpdatePath},
                                      {QStringLiteral("status"), 403},
                                      {QStringLiteral("errorCode"), 121},
                                      {QStringLiteral("errorMessage"), QStringLiteral("The name is not valid.")}}));
    EditListViewController* form = present(list);
    form->nameRow()->textField()->clear();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QMessageBox* alert = nullptr;
    // The alert is made only when the refusal arrives, so the search is repeated inside the wait
    // and leaves its result in alert.
    ASSERT_TRUE(waitFor([&] { return (alert = form->findChild<QMessageBox*>()) != nullptr && alert->isVisible(); }));
    EXPECT_EQ(alert->text(), QStringLiteral("Cannot update list"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("The name is not valid."));
    EXPECT_TRUE(form->saveButton()->isVisible()) << "Save is back";
    EXPECT_FALSE(form->isSaving());
    EXPECT_TRUE(sheet_->isVisible());
    EXPECT_EQ(requestsTo(kUpdatePath)[0].queryItemValue(QStringLiteral("name")), QString()) << "an empty name is sent";
    alert->close();
    // The new name was left empty in the form, but a refused save changes nothing in the store.
    EXPECT_EQ(list.name(), QStringLiteral("Qt folks"));
}

} // namespace
