/*
 * Drives a user's profile as a reader would, against the fixture's service: the tests open it,
 * click its buttons and menu entries, and compare what it shows with the requests sent, the
 * banners posted, the routes recorded by host_ and the stored data. Answers arrive through the
 * event loop, so a test first waits for a visible sign of the answer and then checks what depends
 * on it. The theme and the reduced-motion variable belong to the whole process, so the tests that
 * change them set them again at their end.
 */
#include "UsersFixture.h"

#include "app/Theme.h"
#include "kit/NavigationStack.h"
#include "model/Blocking.h"
#include "status/SimpleTableViewCell.h"
#include "support/DrawnContrast.h"
#include "users/LoadUserProfileView.h"
#include "users/UserMediaTableCellView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPointingDevice>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>

using namespace userstest;
using users::LoadUserProfileView;
using users::UserProfileView;

namespace {

// Matches the whole text, case included, and gives null when no entry has it; trigger() turns that
// null into a failure that lists the titles on offer.
QAction* actionTitled(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Separators are left out, so a test can compare the result with the plain list of entries a
// reader sees, in menu order.
QStringList actionTitles(QMenu* menu) {
    QStringList titles;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            titles.append(action->text());
    return titles;
}

// Opens profiles by screen name and works their action menu. The views ask host_ to open other
// screens, and host_.asked keeps those requests as text such as "mention:ada_lovelace".
class ProfileTest : public UsersTest {
protected:
    // The profile of the user with that screen name, opened as a tap on a mention opens it, once its
    // friendship with the account is known (for another user) or its profile is embedded.
    std::unique_ptr<LoadUserProfileView> open(const QString& screenName) {
        auto loader = std::make_unique<LoadUserProfileView>(screenName, account_, true);
        loader->setScreenRoutes(&host_);
        shown(loader.get());
        // A failed wait is reported here but does not stop the caller, which still gets the
        // loader, then with a null childView(). The tests that assert on childView() end there
        // instead of going on with null.
        EXPECT_TRUE(waitFor([&] { return loader->childView() != nullptr; })) << screenName.toStdString();
        return loader;
    }
    // The follow button stays hidden until the friendship is known, so its visibility serves as
    // the sign that the friendship has come. It never shows on the own profile, where waiting for
    // it would time out.
    static bool relationshipShown(UserProfileView* profile) { return profile->followButton()->isVisible(); }
    // The titles are copied before the menu closes, so the result does not depend on how long the
    // menu lives.
    QStringList menuOf(LoadUserProfileView* loader) {
        QMenu* menu = loader->childView()->showActions(nullptr);
        const QStringList titles = actionTitles(menu);
        menu->close();
        return titles;
    }
    // Opens the menu afresh for each action, because its entries change with the state: after
    // "Block" it offers "Unblock". A missing title ends this helper but not the test that called
    // it.
    void trigger(LoadUserProfileView* loader, const QString& title) {
        QMenu* menu = loader->childView()->showActions(nullptr);
        QAction* action = actionTitled(menu, title);
        ASSERT_TRUE(action) << title.toStdString() << " in " << actionTitles(menu).join(u',').toStdString();
        action->trigger();
        menu->close();
    }
};

TEST_F(ProfileTest, OwnProfileIsTheAccountByIdOrByScreenNameInAnyCase) {
    struct Case {
        const char* id;
        const char* screenName;
        bool own;
    };
    // The second case pairs the account's own screen name with another id and is not own, so a
    // shared name does not outweigh a different id. NUVRA_Demo is own although its case differs
    // from the stored name.
    const Case cases[] = {
        {"1000000001", "someone_else", true}, // ids decide when both are known
        {"1000000002", "nuvra_demo", false},
        {"", "NUVRA_Demo", true},
        {"", "ada_lovelace", false},
    };
    for (const Case& c : cases) {
        model::User user = model::User::make();
        user.setId(QString::fromLatin1(c.id));
        user.setScreenName(QString::fromLatin1(c.screenName));
        EXPECT_EQ(UserProfileView::isOwnProfile(user, account_), c.own) << c.id << " " << c.screenName;
    }
}

TEST_F(ProfileTest, TheOwnProfileHasEditAnotherHasActionsAndReply) {
    struct Case {
        const char* screenName;
        bool own;
    };
    // Nuvra_Demo repeats the own profile in another case: the bar has to offer Edit there too, not
    // the reply and actions buttons of another user's profile.
    for (const Case& c : {Case{"nuvra_demo", true}, Case{"Nuvra_Demo", true}, Case{"ada_lovelace", false}}) {
        SCOPED_TRACE(c.screenName);
        auto loader = std::make_unique<LoadUserProfileView>(QString::fromLatin1(c.screenName), account_, true);
        loader->setScreenRoutes(&host_);
        shown(loader.get());
        // Either outcome of the look-up ends the wait, since the bar buttons checked next are
        // expected whether the profile or a state view is showing.
        ASSERT_TRUE(waitFor([&] { return loader->childView() || loader->stateView()->isVisible(); }));
        // The buttons that do not apply are absent, not hidden: their accessors give null. For
        // each profile exactly one of the edit button and the reply and actions pair exists.
        EXPECT_EQ(loader->editButton() != nullptr, c.own);
        EXPECT_EQ(loader->actionsButton() != nullptr, !c.own);
        EXPECT_EQ(loader->replyButton() != nullptr, !c.own);
        if (loader->childView()) {
            EXPECT_EQ(loader->childView()->controller()->isOwnProfile(), c.own);
        }
        if (c.own) {
            QTest::mouseClick(loader->editButton(), Qt::LeftButton);
            // takeLast() also removes the entry, so the next round cannot pass on a request left
            // over from this one.
            EXPECT_EQ(host_.asked.takeLast(), QStringLiteral("edit:"));
        } else {
            QTest::mouseClick(loader->replyButton(), Qt::LeftButton);
            EXPECT_EQ(host_.asked.takeLast(), QStringLiteral("mention:ada_lovelace"));
        }
    }
    // The own profile never shows the follow button or "Follows you".
    auto own = open(QStringLiteral("nuvra_demo"));
    ASSERT_TRUE(own->childView());
    // Waiting for the statuses gives the profile time to load, so that the hidden button and badge
    // below are not merely views that have yet to appear.
    ASSERT_TRUE(waitFor([&] { return own->childView()->controller()->statusCount() > 0; }));
    EXPECT_FALSE(own->childView()->followButton()->isVisible());
    EXPECT_FALSE(own->childView()->followsYouBadge()->isVisible());
    // Nor does its actions sheet offer what only a relationship with another user holds.
    const QStringList ownActions = menuOf(own.get());
    // Each title is looked for on its own, so a failure names the entry that should not be offered
    // and shows the whole menu beside it.
    for (const QString& title :
         {QStringLiteral("Mute"), QStringLiteral("Turn Off Retweets"), QStringLiteral("Turn On Retweets"),
          QStringLiteral("Block"), QStringLiteral("Unblock")})
        EXPECT_FALSE(ownActions.contains(title))
            << title.toStdString() << " in " << ownActions.join(u',').toStdString();
}

TEST_F(ProfileTest, AnEditOfTheStoredAccountShowsOnTheOpenOwnProfile) {
    auto own = open(QStringLiteral("nuvra_demo"));
    UserProfileView* profile = own->childView();
    ASSERT_TRUE(waitFor([&] { return profile->controller()->statusCount() > 0; }));
    // The profile's own refresh has written the service's values onto the stored account.
    ASSERT_TRUE(waitFor([&] {
        // refresh() brings this realm up to the latest write before the account is read; the
        // picture address serves as the sign that the service's values are in. Editing sooner
        // would let that write put the service's name back over the new one.
        realm().refresh();
        return account_.profileImageUrl().has_value();
    }));
    // safeWrite() gives back an error if the write failed, hence ASSERT_FALSE. Both fields change
    // in one transaction, so once the new name shows, the new description can be checked without a
    // wait of its own.
    ASSERT_FALSE(realm().safeWrite([&] {
        account_.setName(QStringLiteral("Demo Renamed"));
        account_.setDesc(QStringLiteral("A new bio"));
    }));
    ASSERT_TRUE(waitFor([&] { return profile->nameLabel()->text() == QLatin1String("Demo Renamed"); }));
    EXPECT_EQ(profile->user().desc(), QStringLiteral("A new bio"));
}

TEST_F(ProfileTest, TheFollowButtonAndFollowsYouShowTheFriendship) {
    struct Case {
        const char* screenName;
        const char* button;
        bool followsYou;
    };
    // The three users cover both directions of a friendship apart: ada_lovelace follows and is
    // followed, news_bot is followed only, and reader_one follows the account without being
    // followed.
    const Case cases[] = {
        {"ada_lovelace", "Following", true},
        {"news_bot", "Following", false},
        {"reader_one", "Follow", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenName);
        auto loader = open(QString::fromLatin1(c.screenName));
        UserProfileView* profile = loader->childView();
        ASSERT_TRUE(profile);
        ASSERT_TRUE(waitFor([&] { return relationshipShown(profile); }));
        EXPECT_EQ(profile->followButton()->text(), QString::fromLatin1(c.button));
        // Bold marks an existing follow, so "Following" has to be bold and "Follow" must not be.
        EXPECT_EQ(profile->followButton()->font().bold(), QString::fromLatin1(c.button) == QLatin1String("Following"));
        // Checked without a wait of its own: the button is already visible, and the badge is
        // expected to be decided by the same friendship.
        EXPECT_EQ(profile->followsYouBadge()->isVisible(), c.followsYou);
        EXPECT_EQ(profile->nameLabel()->text(), profile->user().name());
        EXPECT_EQ(profile->screenNameLabel()->text(), QLatin1Char('@') + QString::fromLatin1(c.screenName));
    }
}

// The follow button and "Follows you" fade in over 0.3 s as the friendship comes, at once under
// reduced motion.
TEST_F(ProfileTest, TheFollowButtonAndFollowsYouFadeInAsTheFriendshipComes) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        // Set before the profile opens, so that the views already find the chosen setting when the
        // friendship comes and they are shown.
        qputenv("NUVRA_REDUCED_MOTION", reduced ? "1" : "0");
        auto loader = open(QStringLiteral("ada_lovelace"));
        UserProfileView* profile = loader->childView();
        ASSERT_TRUE(profile);
        const std::vector<QWidget*> views{profile->followButton(), profile->followsYouBadge()};
        // Each opacity a view is drawn with, from the moment it shows until it is whole.
        std::vector<QList<double>> seen(views.size());
        // Gives -1 for a view without an opacity effect. That value can never count as whole, so a
        // view that shows without its effect fails the wait below instead of passing as fully
        // drawn.
        const auto opacity = [](QWidget* view) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
            return effect ? effect->opacity() : -1.0;
        };
        // The condition does the sampling as well: every time waitFor() tries it, it appends the
        // present opacity of each visible view. It holds once both views have been seen and each
        // one's latest sample is 1.0; a view that finishes first goes on adding 1.0 until the
        // other is done.
        ASSERT_TRUE(waitFor([&] {
            bool whole = true;
            for (size_t i = 0; i < views.size(); ++i) {
                if (views[i]->isVisible())
                    seen[i].append(opacity(views[i]));
                whole = whole && !seen[i].isEmpty() && seen[i].last() == 1.0;
            }
            return whole;
        }));
        for (size_t i = 0; i < views.size(); ++i) {
            SCOPED_TRACE(views[i]->objectName().toStdString());
            if (reduced) {
                // The first sample has to be whole already. A fade that was merely short would
                // leave a lower value here.
                EXPECT_EQ(seen[i].first(), 1.0) << "shown whole at once";
            } else {
                EXPECT_LT(seen[i].first(), 0.5) << "it starts faint";
                // Equal neighbours are allowed, as two samples can fall within one animation step,
                // but a drop is not: 0.2, 0.2, 0.7, 1.0 passes and 0.2, 0.7, 0.5, 1.0 fails.
                EXPECT_TRUE(std::is_sorted(seen[i].begin(), seen[i].end()));
            }
        }
    }
    // Leaves reduced motion on for the tests that run after this one in the same process.
    qputenv("NUVRA_REDUCED_MOTION", "1");
}

// The user's profile colour stays under the banner through every change of theme.
TEST_F(ProfileTest, TheProfileColourOutlastsThemeChanges) {
    auto loader = open(QStringLiteral("ada_lovelace"));
    UserProfileView* profile = loader->childView();
    ASSERT_TRUE(profile);
    // The colour comes with the user's data, which can arrive after the view exists, so it is
    // awaited before it is dereferenced below.
    ASSERT_TRUE(waitFor([&] { return profile->user().profileColor().has_value(); }));
    // The stored value is bare hex digits, and QColor needs the leading '#' to read them as a
    // colour.
    const QColor colour(QLatin1Char('#') + *profile->user().profileColor());
    EXPECT_EQ(profile->headerImage()->backgroundColor(), colour);
    for (const app::ThemeStyle style : {app::ThemeStyle::Dark, app::ThemeStyle::Light}) {
        SCOPED_TRACE(style == app::ThemeStyle::Dark ? "dark" : "light");
        app::Theme::setStyle(false, style);
        const QColor text = app::Theme::current(app::InterfaceStyle::Unspecified)->primaryTextColor();
        // The screen name label takes its text colour from the theme, so this shows that the
        // change has reached the profile. Without the wait the banner could be checked before the
        // switch had touched it, and the test would pass whatever the switch did.
        ASSERT_TRUE(waitFor([&] { return profile->screenNameLabel()->palette().color(QPalette::WindowText) == text; }))
            << "the theme never reached the profile";
        EXPECT_EQ(profile->headerImage()->backgroundColor(), colour);
    }
    // The theme is set for the whole process, so the choice made in the loop would otherwise carry
    // over into later tests.
    app::Theme::setStyle(true, app::ThemeStyle::Light);
}

// What a screen reader finds under the profile, walking down from it: the banner block with whose
// profile it is, the picture, the name and the follow state, before the rows.
TEST_F(ProfileTest, AScreenReaderFindsTheBannerPictureNameAndFollowState) {
    auto loader = open(QStringLiteral("ada_lovelace"));
    UserProfileView* profile = loader->childView();
    ASSERT_TRUE(profile);
    ASSERT_TRUE(waitFor([&] { return relationshipShown(profile) && profile->followsYouBadge()->isVisible(); }));
    // Tall enough to show the strip of recent media, once it has loaded.
    loader->resize(loader->width(), 1600);
    // The strip has to be visible and hold at least one tile before the walk, because the walk
    // reads the tree once and does not come back for what loads later.
    ASSERT_TRUE(waitFor([&] {
        auto* strip = profile->findChild<users::UserMediaTableCellView*>();
        return strip && strip->isVisible() && !strip->collection()->visibleCells().isEmpty();
    }));
    QStringList heard;
    // Goes depth first and notes each named element as its role number and name, so a right name
    // under a wrong role does not match. An invisible element ends its branch, children included,
    // and the depth limit bounds the recursion. It is a std::function so that the lambda can call
    // itself.
    const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* face, int depth) {
        if (!face || depth > 12 || face->state().invisible)
            return;
        if (const QString name = face->text(QAccessible::Name); !name.isEmpty())
            heard << QStringLiteral("%1 %2").arg(int(face->role())).arg(name);
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(loader.get()), 0);
    const QString name = profile->user().name();
    // The role numbers are built from the QAccessible constants in the same form the walk writes,
    // for example the button's role, a space and "Following".
    const QStringList expected = {
        QStringLiteral("%1 Profile of %2, @ada_lovelace").arg(int(QAccessible::Grouping)).arg(name),
        QStringLiteral("%1 Header").arg(int(QAccessible::Graphic)),
        QStringLiteral("%1 Picture of %2").arg(int(QAccessible::Graphic)).arg(name),
        QStringLiteral("%1 %2").arg(int(QAccessible::StaticText)).arg(name),
        QStringLiteral("%1 @ada_lovelace").arg(int(QAccessible::StaticText)),
        QStringLiteral("%1 Following").arg(int(QAccessible::Button)),
        QStringLiteral("%1 Follows you").arg(int(QAccessible::StaticText)),
    };
    for (const QString& line : expected)
        EXPECT_TRUE(heard.contains(line)) << line.toStdString() << " not in\n" << heard.join(u'\n').toStdString();
    // The strip of recent media: a row that says what it holds, its tiles what they are and whose.
    EXPECT_TRUE(heard.contains(QStringLiteral("%1 Recent media").arg(int(QAccessible::ListItem))))
        << heard.join(u'\n').toStdString();
    // Accepts the first tile whatever its kind and however many there are: "Photo 1 of 3 by
    // @ada_lovelace" after the list item's role number matches, "Photo 2 of 3" does not.
    const QRegularExpression tile(
        QStringLiteral("^%1 (Photo|Video|GIF) 1 of \\d+ by @\\w+$").arg(int(QAccessible::ListItem)));
    EXPECT_FALSE(heard.filter(tile).isEmpty()) << heard.join(u'\n').toStdString();
}

TEST_F(ProfileTest, TheBarIconsAndTheFollowButtonReadInEachThemeAfterEverySwitch) {
    // The profile in a column's stack, whose bar takes the theme's toolbar colours as a column's does.
    kit::NavigationStack stack;
    stack.resize(420, 800);
    auto* loader = new LoadUserProfileView(QStringLiteral("news_bot"), account_, true);
    loader->setScreenRoutes(&host_);
    loader->setRoutes(&host_);
    stack.setRoot(loader);
    stack.show();
    ASSERT_TRUE(waitFor([&] { return loader->childView() && relationshipShown(loader->childView()); }));
    QPushButton* follow = loader->childView()->followButton();
    ASSERT_EQ(follow->text(), QStringLiteral("Following"));
    // Dark comes twice so that the switch is tried in both directions and a colour left behind by
    // the light theme shows up on the way back.
    for (const app::ThemeStyle style : {app::ThemeStyle::Dark, app::ThemeStyle::Light, app::ThemeStyle::Dark}) {
        SCOPED_TRACE(style == app::ThemeStyle::Dark ? "dark" : "light");
        app::Theme::setStyle(false, style);
        const app::ThemePtr theme = app::Theme::current(app::InterfaceStyle::Unspecified);
        // No column is there to pass the theme on to the bar, so the test does it after each
        // switch; otherwise the icons would be measured against the bar colours of the theme
        // before.
        stack.setBarColors(theme->toolbarBackground(), theme->toolbarForeground(), theme->toolbarSeparator());
        // Lets the changes queued by the switch take effect before the widgets' drawn colours are
        // measured.
        QCoreApplication::processEvents();
        for (QToolButton* item : {loader->actionsButton(), loader->replyButton()}) {
            SCOPED_TRACE(item->objectName().toStdString());
            // A symbol needs 3 : 1 against the bar it is drawn on.
            const drawncontrast::Drawn drawn = drawncontrast::drawnContrast(item, {1, 1});
            EXPECT_GE(drawn.contrast, 3.0)
                << drawn.text.name().toStdString() << " on " << drawn.surface.name().toStdString();
        }
        const drawncontrast::Drawn label = drawncontrast::drawnContrast(follow, {follow->width() / 2, 1});
        // The button's label is text, so it is held to the theme's own limit for readable text and
        // not to the 3 : 1 of the icons.
        EXPECT_GE(label.contrast, app::kReadableContrast)
            << label.text.name().toStdString() << " on " << label.surface.name().toStdString();
    }
    app::Theme::setStyle(true, app::ThemeStyle::Light);
}

TEST_F(ProfileTest, FollowAndUnfollowWaitForTheServiceAndARefusalPutsTheButtonBack) {
    BannerRecorder banners;
    auto loader = open(QStringLiteral("reader_one"));
    UserProfileView* profile = loader->childView();
    ASSERT_TRUE(waitFor([&] { return relationshipShown(profile); }));
    QPushButton* button = profile->followButton();
    ASSERT_EQ(button->text(), QStringLiteral("Follow"));
    // Opening the profile has sent requests of its own; from here the counts cover only what the
    // clicks send.
    service->clearRequests();

    QTest::mouseClick(button, Qt::LeftButton);
    // Checked straight after the click, before an answer can come: the button is disabled at once,
    // so a second click cannot send the request again.
    EXPECT_FALSE(button->isEnabled()) << "one request at a time";
    // Text and enabled state are awaited together, since the button takes new clicks only once the
    // service has answered.
    ASSERT_TRUE(waitFor([&] { return button->text() == QLatin1String("Following") && button->isEnabled(); }));
    QList<QUrlQuery> created = requestsTo(QStringLiteral("/1.1/friendships/create.json"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].queryItemValue(QStringLiteral("user_id")), QStringLiteral("1000000007"));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return button->text() == QLatin1String("Follow") && button->isEnabled(); }));
    EXPECT_EQ(requestsTo(QStringLiteral("/1.1/friendships/destroy.json")).size(), 1);

    ASSERT_TRUE(service->setFault(fault(QStringLiteral("/1.1/friendships/create.json"), 500)));
    QTest::mouseClick(button, Qt::LeftButton);
    // The click disables the button, so its being enabled again means the refusal has been
    // handled. The text cannot serve as the sign here, because it ends as it began.
    ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }));
    EXPECT_EQ(button->text(), QStringLiteral("Follow")) << "the service still holds no follow";
    EXPECT_FALSE(profile->userController()->userIsFollowed());
    // A follow and an unfollow have succeeded before this refusal, so comparing the whole list
    // also shows that neither of them posted a banner.
    EXPECT_EQ(banners.posted, QStringList{QStringLiteral("-Cannot follow @reader_one")});

    // A refused unfollow leaves the follow in place.
    service->clearFaults();
    // Emptied so that the last comparison holds only what comes after. The user is then followed
    // once more, because a refused unfollow needs a follow to leave in place.
    banners.posted.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return button->text() == QLatin1String("Following") && button->isEnabled(); }));
    ASSERT_TRUE(service->setFault(fault(QStringLiteral("/1.1/friendships/destroy.json"), 500)));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }));
    EXPECT_EQ(button->text(), QStringLiteral("Following")) << "the service still holds the follow";
    EXPECT_TRUE(profile->userController()->userIsFollowed());
    EXPECT_EQ(banners.posted, QStringList{QStringLiteral("-Cannot unfollow @reader_one")});
}

TEST_F(ProfileTest, RetweetsMuteAndBlockReachTheServiceAndTheStoreOrSayTheyFailed) {
    BannerRecorder banners;
    auto loader = open(QStringLiteral("ada_lovelace"));
    UserProfileView* profile = loader->childView();
    ASSERT_TRUE(waitFor([&] { return relationshipShown(profile); }));
    // The full menu in order, for a user who is followed, not muted and not blocked, with retweets
    // wanted. The steps below change three of these entries.
    EXPECT_EQ(
        menuOf(loader.get()),
        (QStringList{QStringLiteral("Send Private Message"), QStringLiteral("Add/Remove from Lists"),
                     QStringLiteral("View on Twitter"), QStringLiteral("Mute"), QStringLiteral("Turn Off Retweets"),
                     QStringLiteral("Block"), QStringLiteral("Report for Spam"), QStringLiteral("Cancel")}));

    // Retweets: off, then a refused "on" leaves them off.
    trigger(loader.get(), QStringLiteral("Turn Off Retweets"));
    ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
    // takeFirst() empties the list again, so the next wait for a banner can end only on a new one.
    // Each step below relies on this.
    EXPECT_EQ(banners.posted.takeFirst(), QStringLiteral("+Retweets turned off"));
    const QList<QUrlQuery> updates = requestsTo(QStringLiteral("/1.1/friendships/update.json"));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].queryItemValue(QStringLiteral("retweets")), QStringLiteral("false"));
    // The fault is set only after the first update has succeeded, so the service and the profile
    // both hold "off" when "on" is refused.
    ASSERT_TRUE(service->setFault(fault(QStringLiteral("/1.1/friendships/update.json"), 500)));
    trigger(loader.get(), QStringLiteral("Turn On Retweets"));
    ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
    EXPECT_EQ(banners.posted.takeFirst(), QStringLiteral("-Cannot turn on retweets from @ada_lovelace"));
    EXPECT_FALSE(profile->userController()->wantRetweets());
    // The menu follows the state that was kept: it still offers to turn retweets on, as the
    // refused request changed nothing.
    EXPECT_TRUE(menuOf(loader.get()).contains(QStringLiteral("Turn On Retweets")));

    // Mute: refused, nothing stored; then muted.
    ASSERT_TRUE(service->setFault(fault(QStringLiteral("/1.1/mutes/users/create.json"), 500, 0)));
    trigger(loader.get(), QStringLiteral("Mute"));
    ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
    EXPECT_EQ(banners.posted.takeFirst(), QStringLiteral("-Cannot mute @ada_lovelace"));
    // Clears the refusal of the mute and the one set earlier for the retweets.
    service->clearFaults();
    trigger(loader.get(), QStringLiteral("Mute"));
    ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
    EXPECT_EQ(banners.posted.takeFirst(), QStringLiteral("+@ada_lovelace muted"));
    waitForQueuedWork(); // a second banner would be posted with the first
    EXPECT_TRUE(banners.posted.isEmpty()) << "one mute, one banner: " << banners.posted.join(u',').toStdString();

    // Block: the button says so; a refused unblock keeps the block.
    trigger(loader.get(), QStringLiteral("Block"));
    ASSERT_TRUE(waitFor([&] { return profile->followButton()->text() == QLatin1String("Blocked"); }));
    EXPECT_FALSE(profile->followButton()->isEnabled());
    // The button shows the view's state; this looks for the block in the store, kept under the
    // blocked user and the account together.
    EXPECT_TRUE(model::Blocking::isBlocked(kAda, kDemo, realm()));
    EXPECT_EQ(banners.posted.takeFirst(), QStringLiteral("+@ada_lovelace blocked"));
    ASSERT_TRUE(service->setFault(fault(QStringLiteral("/1.1/blocks/destroy.json"), 500)));
    trigger(loader.get(), QStringLiteral("Unblock"));
    ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
    EXPECT_EQ(banners.posted.takeFirst(), QStringLiteral("-Cannot unblock @ada_lovelace"));
    // After the refusal both the stored block and the button's text have to be as they were, so
    // that the profile and the store still agree.
    EXPECT_TRUE(model::Blocking::isBlocked(kAda, kDemo, realm()));
    EXPECT_EQ(profile->followButton()->text(), QStringLiteral("Blocked"));
    service->clearFaults();
    trigger(loader.get(), QStringLiteral("Unblock"));
    // The unblocked button reads "Following" and can be clicked again, as it did before the block.
    ASSERT_TRUE(waitFor([&] { return profile->followButton()->text() == QLatin1String("Following"); }));
    EXPECT_TRUE(profile->followButton()->isEnabled());
    EXPECT_FALSE(model::Blocking::isBlocked(kAda, kDemo, realm()));
}

// A profile opened from a stored status (as its avatar opens it) keeps its user when the block or
// the mute purges that status: the menu offers what the new state allows, and the next action
// names the same user.
TEST_F(ProfileTest, AfterABlockOrAMuteTheProfileStillActsOnItsUser) {
    struct Case {
        const char* first;
        const char* banner;
        const char* next;
        const char* nextPath;
    };
    // The order matters, because the service keeps its state between the rounds: the block round
    // ends by unblocking her, so the mute round starts with a user who can be blocked. Its second
    // step shows that a muted user can still be blocked.
    const Case cases[] = {
        {"Block", "+@ada_lovelace blocked", "Unblock", "/1.1/blocks/destroy.json"},
        {"Mute", "+@ada_lovelace muted", "Block", "/1.1/blocks/create.json"},
    };
    // The purge is a write of its own, and refresh() makes it visible here before the count.
    // Without it the wait could go on counting in an older state of the store.
    const auto adasStatuses = [&] {
        realm().refresh();
        return realm().objects(QStringLiteral("Status")).filter(QStringLiteral("user.id == %@"), {kAda}).count();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const api::JSON tweet = api::JSON::fromData(
            R"({"id_str": "900", "full_text": "On the engine", "created_at": "Wed Mar 14 09:12:00 +0000 2012",
            "source": "web", "user": {"id_str": "1000000002", "name": "Ada Lovelace", "screen_name": "ada_lovelace"}})");
        ASSERT_FALSE(realm().safeWrite([&] {
            model::HomeTimeline home = model::HomeTimeline::find(realm(), kDemo);
            // The home timeline is created only when there is none yet, and added to the realm
            // before its list is taken, so the status is appended to a stored list.
            if (home.isNull()) {
                home = model::HomeTimeline::make(kDemo);
                realm().add(home.object());
            }
            store::List statuses = home.statuses().list();
            statuses.append(model::Status::fromJson(tweet, kDemo)->object());
        }));
        // The author is read back from the store, not taken from the parsed status. Only a managed
        // object is tied to the row the purge deletes; an unmanaged copy would survive it and the
        // test would prove nothing, hence the assertion.
        const model::User author = model::HomeTimeline::find(realm(), kDemo).statuses().at(0).user();
        ASSERT_TRUE(author.isManaged());

        BannerRecorder banners;
        auto loader = std::make_unique<LoadUserProfileView>(author, account_, true);
        loader->setScreenRoutes(&host_);
        shown(loader.get());
        ASSERT_TRUE(waitFor([&] { return relationshipShown(loader->childView()); }));
        trigger(loader.get(), QString::fromLatin1(c.first));
        ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
        EXPECT_EQ(banners.posted.takeFirst(), QString::fromLatin1(c.banner));
        // The second action has to wait for this, since the point is that the profile can act once
        // the object it was opened with has gone from the store.
        ASSERT_TRUE(waitFor([&] { return adasStatuses() == 0; })) << "the purge took the status and its author";

        const QString next = QString::fromLatin1(c.next);
        // Requests are not cleared between rounds, so growth is what counts. The mute round ends
        // with a block, and the block round has already sent one: the wait needs a second request,
        // not just any.
        const qsizetype sent = requestsTo(QString::fromLatin1(c.nextPath)).size();
        ASSERT_TRUE(menuOf(loader.get()).contains(next)) << menuOf(loader.get()).join(u',').toStdString();
        trigger(loader.get(), next);
        ASSERT_TRUE(waitFor([&] { return requestsTo(QString::fromLatin1(c.nextPath)).size() > sent; }));
        // The id has to be hers even though the stored user is gone, which shows that the profile
        // did not read it from the deleted object.
        EXPECT_EQ(requestsTo(QString::fromLatin1(c.nextPath)).last().queryItemValue(QStringLiteral("user_id")), kAda);
        ASSERT_TRUE(waitFor([&] { return !banners.posted.isEmpty(); }));
        // Banners that start with '-' report refusals. The wording is left open, as the two rounds
        // end in different actions.
        EXPECT_FALSE(banners.posted.first().startsWith(u'-')) << banners.posted.first().toStdString();
        EXPECT_EQ(loader->childView()->controller()->user().screenName(), QStringLiteral("ada_lovelace"));
    }
}

TEST_F(ProfileTest, AMissingASuspendedAndAFailedLookUpShowTheirStates) {
    struct Case {
        const char* what;
        // Left empty for the missing user: no fault is set then, and the service answers for
        // itself.
        QJsonObject fault;
        const char* message;
        bool tryAgain;
    };
    const QString show = QStringLiteral("/1.1/users/show.json");
    const Case cases[] = {
        {"missing", {}, "doesn't exist", false},
        {"suspended", fault(show, 403, 63), "suspended", false},
        {"failed", fault(show, 500), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fault stays until it is cleared, so the one from the previous case would otherwise
        // answer this look-up too.
        service->clearFaults();
        if (!c.fault.isEmpty()) {
            ASSERT_TRUE(service->setFault(c.fault));
        }
        // The missing case asks for a name the service does not know. The others ask for
        // grace_hopper, who exists, so the fault alone accounts for what is shown.
        const QString name = c.fault.isEmpty() ? QStringLiteral("nobody_at_all") : QStringLiteral("grace_hopper");
        auto loader = std::make_unique<LoadUserProfileView>(name, account_, true);
        loader->setScreenRoutes(&host_);
        shown(loader.get());
        ASSERT_TRUE(waitFor([&] { return loader->stateView()->isVisible(); }));
        EXPECT_FALSE(loader->cover()->isVisible()) << "no spinner turns for ever";
        EXPECT_TRUE(loader->stateView()->message().contains(QString::fromLatin1(c.message)))
            << loader->stateView()->message().toStdString();
        // Trying again is offered only for the failed look-up; a missing or suspended account
        // would give the same answer again.
        EXPECT_EQ(loader->stateView()->tryAgainButton()->isVisible(), c.tryAgain);
        if (c.tryAgain) {
            // The fault is lifted before the click, so the second look-up succeeds and the profile
            // has to take the place of the message.
            service->clearFaults();
            QTest::mouseClick(loader->stateView()->tryAgainButton(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return loader->childView() != nullptr; }));
            EXPECT_FALSE(loader->stateView()->isVisible());
        }
    }
}

TEST_F(ProfileTest, AProtectedUserTheAccountDoesNotFollowShowsANoticeForItsTweets) {
    auto loader = open(QStringLiteral("reader_four"));
    UserProfileView* profile = loader->childView();
    // The friendship is awaited, not the statuses, because this section stays without rows and a
    // wait for statuses would never end.
    ASSERT_TRUE(waitFor([&] { return relationshipShown(profile); }));
    EXPECT_TRUE(profile->showsProtectedNotice());
    EXPECT_TRUE(profile->headerTitle(UserProfileView::recent).contains(QStringLiteral("protected")));
    // The notice stands in the section's header, so it adds no row of its own.
    EXPECT_EQ(profile->tableView()->numberOfRows(UserProfileView::recent), 0);

    // The contrast: a followed user's statuses load, and the same section has its ordinary title
    // and no notice.
    auto followed = open(QStringLiteral("ada_lovelace"));
    ASSERT_TRUE(waitFor([&] { return followed->childView()->controller()->statusCount() > 0; }));
    EXPECT_FALSE(followed->childView()->showsProtectedNotice());
    EXPECT_EQ(followed->childView()->headerTitle(UserProfileView::recent), QStringLiteral("Recent tweets"));
}

TEST_F(ProfileTest, TheRowsOpenTheUsersListsAndTimelines) {
    auto loader = open(QStringLiteral("ada_lovelace"));
    UserProfileView* profile = loader->childView();
    kit::TableView* table = profile->tableView();
    struct Row {
        int section;
        int row;
        const char* asked;
    };
    const Row rows[] = {
        {UserProfileView::connections, 0, "followers:ada_lovelace"},
        {UserProfileView::connections, 1, "following:ada_lovelace"},
        {UserProfileView::timelines, 0, "tweets:ada_lovelace"},
        {UserProfileView::timelines, 1, "mentions:ada_lovelace"},
        {UserProfileView::timelines, 2, "likes:ada_lovelace"},
    };
    // Each row is scrolled to first, as the table may have no cell for a row out of sight.
    for (const Row& r : rows) {
        table->scrollToRow({r.section, r.row});
        ASSERT_TRUE(waitFor([&] { return table->cellForRow({r.section, r.row}) != nullptr; }));
        // The cast is unchecked and relies on the rows listed above being drawn by
        // SimpleTableViewCell. A row with another kind of cell needs its own way to find what to
        // click.
        auto* cell = static_cast<status::SimpleTableViewCell*>(table->cellForRow({r.section, r.row}));
        // The click lands on the label inside the cell, where a reader would click, so it also
        // shows that the label does not keep the click from the row.
        QTest::mouseClick(cell->textLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        ASSERT_FALSE(host_.asked.isEmpty());
        EXPECT_EQ(host_.asked.takeLast(), QString::fromLatin1(r.asked));
    }
    // The avatar lies outside the table's rows and has a route of its own.
    QTest::mouseClick(profile->avatar(), Qt::LeftButton);
    EXPECT_EQ(host_.asked.takeLast(), QStringLiteral("avatar:ada_lovelace"));
}

TEST_F(ProfileTest, TheBannerShrinksAndItsViewsFadeAsTheRowsScrollUnderIt) {
    auto own = open(QStringLiteral("nuvra_demo"));
    UserProfileView* profile = own->childView();
    kit::TableView* table = profile->tableView();
    // The first wheel loop below ends only if the offset can reach the header's height. Content
    // 400 pixels taller than the viewport leaves at least that much to scroll.
    ASSERT_TRUE(waitFor([&] {
        return profile->controller()->statusCount() > 0 && table->contentHeight() > table->viewport()->height() + 400;
    }));
    // Sends one wheel event over the rows. Qt counts the angle in eighths of a degree and an
    // ordinary notch is 120; a negative angle scrolls towards the end, a positive one back to the
    // top.
    const auto wheel = [&](int angle) {
        const QPointF at(200, 400);
        QWheelEvent event(at, table->viewport()->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table->viewport(), &event);
    };
    // Measured in the viewport's coordinates, so 0 means that the banner touches the top edge
    // wherever the rows stand.
    const auto bannerTop = [&] { return profile->headerImage()->mapTo(table->viewport(), QPoint()).y(); };
    // True only if every fading view has an opacity effect within 0.01 of the given value, so one
    // view lagging behind the others is enough to fail it.
    const auto faded = [&](double opacity) {
        for (QWidget* view : profile->fadingViews()) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
            if (!effect || std::abs(effect->opacity() - opacity) > 0.01)
                return false;
        }
        return true;
    };
    ASSERT_EQ(profile->headerImage()->height(), UserProfileView::kHeaderHeight);
    EXPECT_TRUE(faded(1.0));
    EXPECT_DOUBLE_EQ(profile->overlayAlpha(), 0.4);

    // Scrolled up by the header's height, the banner is gone and its views with it.
    const int line = QApplication::wheelScrollLines() * table->verticalScrollBar()->singleStep();
    // Turns whole notches until the banner is out of sight, which can carry the offset some way
    // past the header's height.
    while (table->contentOffset() < UserProfileView::kHeaderHeight)
        wheel(-120);
    // Each notch moves wheelScrollLines() single steps, so the offset has to be a whole multiple
    // of that distance.
    ASSERT_EQ(table->contentOffset() % line, 0);
    // Past the header's height the difference is negative and the height stays at 0: an offset 20
    // pixels beyond it still gives 0, not -20.
    EXPECT_EQ(profile->headerImage()->height(), std::max(0, UserProfileView::kHeaderHeight - table->contentOffset()));
    EXPECT_TRUE(faded(0.0));

    // Back down one line: the banner keeps its top at the top and shows what is left of it; its
    // views are halfway back within the last 36 pixels.
    table->verticalScrollBar()->setValue(UserProfileView::kHeaderHeight);
    // A notch divided by the lines it scrolls gives one line: with 3 lines to a notch the angle is
    // 40, and being positive it moves back towards the top.
    wheel(120 / QApplication::wheelScrollLines());
    const int left = UserProfileView::kHeaderHeight - table->contentOffset();
    // One line has to leave the banner partly shown and inside the 36 pixels of the fade. At 0 or
    // at 36 and more the views would be fully hidden or whole, and the share checked below would
    // show nothing.
    ASSERT_GT(left, 0);
    ASSERT_LT(left, 36);
    EXPECT_EQ(profile->headerImage()->height(), left);
    EXPECT_EQ(bannerTop(), 0);
    // The opacity is the visible height over 36: with 18 pixels showing it is 0.5, with 9 it is
    // 0.25.
    EXPECT_TRUE(faded(left / 36.0));
    EXPECT_DOUBLE_EQ(profile->overlayAlpha(), 0.4) << "scrolling up never darkens it further";

    while (table->contentOffset() > 0)
        wheel(120);
    EXPECT_EQ(profile->headerImage()->height(), UserProfileView::kHeaderHeight);
    EXPECT_EQ(bannerTop(), 0);
    EXPECT_TRUE(faded(1.0));

    // A finger pulling the rows down past their top stretches the banner and lightens it, 0.1 for
    // every 15 pixels; let go, it is back at rest.
    static QPointingDevice* touchScreen = QTest::createTouchDevice();
    QWidget* viewport = table->viewport();
    // Each touchEvent() statement sends its event when the temporary is destroyed at the end of
    // the line, so these are separate events: a press, then two moves of 12 pixels down.
    QTest::touchEvent(viewport, touchScreen).press(0, QPoint(200, 400));
    QTest::touchEvent(viewport, touchScreen).move(0, QPoint(200, 412));
    QTest::touchEvent(viewport, touchScreen).move(0, QPoint(200, 424));
    // The pull is read from the table because it is less than the finger's 24 pixels of travel,
    // and the banner follows the pull, not the finger.
    const int pull = table->touchPullDistance();
    ASSERT_GT(pull, 0);
    ASSERT_LT(pull, 24);
    EXPECT_EQ(profile->headerImage()->height(), UserProfileView::kHeaderHeight + pull);
    // Worked in pixels of pull: a pull of 6 gives 0.4 - 6 / 60 = 0.3. The tolerance covers
    // floating-point rounding only.
    EXPECT_NEAR(profile->overlayAlpha(), 0.4 - pull / 60.0, 1e-9);
    EXPECT_TRUE(faded(1.0));
    QTest::touchEvent(viewport, touchScreen).release(0, QPoint(200, 424));
    // Read right after the release with no wait, so the banner has to be back at its height as
    // soon as the finger lifts.
    EXPECT_EQ(profile->headerImage()->height(), UserProfileView::kHeaderHeight);
    EXPECT_DOUBLE_EQ(profile->overlayAlpha(), 0.4);
}

} // namespace
