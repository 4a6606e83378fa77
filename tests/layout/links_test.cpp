/*
 * Checks where links go and what the menus around links, pictures and statuses do. The rule tests
 * feed tables of addresses and command lines to plain functions, while the host tests drive the
 * column host and read what it tried to open from the fixture's records of desktop openings and
 * launched browsers. The browser setting, the desktop entry files and the replaceable launcher and
 * file chooser are shared beyond a single call, so tests put them into a known state before they
 * act. Menus are mostly worked with real clicks, so they have to be on screen first.
 */
#include "HostFixture.h"

#include "api/JSON.h"
#include "detail/LoadStatusDetailView.h"
#include "detail/StatusDetailView.h"
#include "layout/LinkRules.h"
#include "layout/SaveFileChooser.h"
#include "model/Bookmark.h"
#include "model/Announcements.h"
#include "platform/UserDefaults.h"
#include "status/CounterButton.h"
#include "status/StatusDetailTableViewCell.h"
#include "support/AnnouncedTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace layouttest;

namespace {

// A link opens as a status only with https, exactly the service's host and a path of one name,
// "status" and digits; a query, a fragment or a further path part such as "/photo/1" does no harm.
// Other http and https links go to the browser. Any other scheme, or an address with no host, is
// refused.
TEST(LinkRules, StatusLinksOfTheServiceSiteAndWhatGoesToABrowser) {
    const QString host = QStringLiteral("twitter.com");
    struct Case {
        const char* address;
        LinkRoute route;
        // Null where the address is not a status link; the id must then be missing as well.
        const char* statusId;
    };
    const Case cases[] = {
        {"https://twitter.com/anna/status/123", LinkRoute::statusScreen, "123"},
        {"https://twitter.com/anna/status/123?s=20&t=x", LinkRoute::statusScreen, "123"},
        {"https://twitter.com/anna/status/123/photo/1", LinkRoute::statusScreen, "123"},
        {"https://TWITTER.com/anna/status/123#reply", LinkRoute::statusScreen, "123"},
        {"http://twitter.com/anna/status/123", LinkRoute::browser, nullptr},  // not https
        {"https://twitterXcom/anna/status/123", LinkRoute::browser, nullptr}, // the dots are dots
        {"https://twitter.com.example.org/anna/status/1", LinkRoute::browser, nullptr},
        {"https://evil.example/twitter.com/anna/status/1", LinkRoute::browser, nullptr},
        {"https://twitter.com/anna/status/12a", LinkRoute::browser, nullptr},
        {"https://twitter.com/anna/status/", LinkRoute::browser, nullptr},
        {"https://twitter.com/status/123", LinkRoute::browser, nullptr},
        {"https://twitter.com/a/b/status/123", LinkRoute::browser, nullptr},
        {"https://example.com/page", LinkRoute::browser, nullptr},
        {"HTTP://example.com/page", LinkRoute::browser, nullptr},
        {"file:///etc/passwd", LinkRoute::refused, nullptr},
        {"javascript:alert(1)", LinkRoute::refused, nullptr},
        {"ftp://example.com/file", LinkRoute::refused, nullptr},
        {"mailto:anna@example.com", LinkRoute::refused, nullptr},
        {"smb://server/share", LinkRoute::refused, nullptr},
        {"user://12/anna", LinkRoute::refused, nullptr},
        {"https:///nohost", LinkRoute::refused, nullptr},
    };
    for (const Case& c : cases) {
        const QUrl url(QString::fromLatin1(c.address));
        EXPECT_EQ(routeOf(url, host), c.route) << c.address;
        // The route and the id come from two functions, and the table holds them together: there
        // is an id exactly where the route is the status screen.
        const std::optional<QString> id = statusIdFromLink(url, host);
        if (c.statusId) {
            EXPECT_EQ(id, QString::fromLatin1(c.statusId)) << c.address;
        } else {
            EXPECT_EQ(id, std::nullopt) << c.address;
        }
    }
}

// The address is encoded twice on its way into the query: the space first becomes %20, and its
// percent sign then becomes %25, giving %2520. In the same way & turns into %26 and + into %2B, so
// they cannot be read as parts of the outer address. The googlechrome form has no query value;
// there the scheme is simply exchanged.
TEST(LinkRules, OutsideBrowserSchemesCarryTheAddressAsAnEncodedQueryValue) {
    const QUrl link(QStringLiteral("https://example.com/a b?x=1&y=2+3#frag"));
    struct Case {
        const char* browser;
        const char* target; // empty: none
    };
    const Case cases[] = {
        {"firefox", "firefox://open-url?url=https%3A%2F%2Fexample.com%2Fa%2520b%3Fx%3D1%26y%3D2%2B3%23frag"},
        {"brave", "brave://open-url?url=https%3A%2F%2Fexample.com%2Fa%2520b%3Fx%3D1%26y%3D2%2B3%23frag"},
        {"firefox-focus",
         "firefox-focus://open-url?url=https%3A%2F%2Fexample.com%2Fa%2520b%3Fx%3D1%26y%3D2%2B3%23frag"},
        {"googlechrome", "googlechrome://example.com/a%20b?x=1&y=2+3#frag"},
        {"safari", ""},
        {"nuvra", ""},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> target = browserSchemeLink(QString::fromLatin1(c.browser), link);
        // An empty target marks a browser without a scheme form, for which the function must
        // return nothing.
        if (!*c.target) {
            EXPECT_EQ(target, std::nullopt) << c.browser;
            continue;
        }
        ASSERT_TRUE(target) << c.browser;
        // Compared in fully encoded form, since a more readable form would hide differences in the
        // escaping.
        EXPECT_EQ(target->toString(QUrl::FullyEncoded), QString::fromLatin1(c.target)) << c.browser;
        // Decoding the value once must give the encoded link back unchanged. The googlechrome form
        // carries no "url" value, so it is left out.
        if (QString::fromLatin1(c.browser) != QLatin1String("googlechrome")) {
            EXPECT_EQ(QUrlQuery(*target).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded),
                      link.toString(QUrl::FullyEncoded));
        }
    }
}

TEST(LinkRules, TranslationKeepsTheWholeTextAndAsksForTheLanguageNotTheRegion) {
    // Left as they are, & would end the query value, # would start a fragment and + could be read
    // as a space, so the text would arrive cut or changed.
    const QString text = QStringLiteral("Fish & chips = 2+2 #food ünïcode");
    struct Case {
        const char* locale;
        const char* language;
    };
    // The region is dropped, so de_DE and de_AT both ask for "de"; the "C" locale, which names no
    // language, asks for English.
    const Case cases[] = {{"de_DE", "de"}, {"de_AT", "de"}, {"it", "it"},
                          {"en_GB", "en"}, {"pt_BR", "pt"}, {"C", "en"}};
    for (const Case& c : cases) {
        const std::optional<QUrl> page = translationLink(text, QLocale(QString::fromLatin1(c.locale)));
        ASSERT_TRUE(page) << c.locale;
        const QUrlQuery query(*page);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("tl")), QString::fromLatin1(c.language)) << c.locale;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text) << c.locale;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("op")), QStringLiteral("translate"));
        EXPECT_EQ(page->scheme(), QStringLiteral("https"));
    }
}

// %u and %U are replaced by the address, and a command with no field code gets it at the end. %i
// and %c are dropped, and a quoted program path with a space in it stays one program name.
TEST(DesktopEntries, TheAddressIsOneArgumentInPlaceOfTheFieldCode) {
    struct Case {
        const char* exec;
        const char* program;
        QStringList arguments;
    };
    // A shell would split or expand the characters ; & and $(x), so the address must come through
    // as one untouched argument.
    const QUrl url(QStringLiteral("https://example.com/?q=a;b&c=$(x)"));
    const QString address = url.toString(QUrl::FullyEncoded);
    const Case cases[] = {
        {"firefox %u", "firefox", {address}},
        {"/usr/bin/google-chrome-stable --new-window %U", "/usr/bin/google-chrome-stable", {"--new-window", address}},
        {"brave-browser", "brave-browser", {address}},
        {"\"/opt/my browser/run\" %i %c %u", "/opt/my browser/run", {address}},
    };
    for (const Case& c : cases) {
        DesktopEntry entry;
        entry.exec = QString::fromLatin1(c.exec);
        const auto command = entry.commandFor(url);
        ASSERT_TRUE(command) << c.exec;
        EXPECT_EQ(command->first, QString::fromLatin1(c.program));
        EXPECT_EQ(command->second, c.arguments) << c.exec;
    }
}

// Writes the entry into the user's applications folder, creating the folder if needed. An entry
// with the same id is replaced, which the browser test uses to change an installed browser's
// abilities.
void installDesktopEntry(const QString& id, const QString& contents) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + id);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents.toUtf8());
}

// Removing an entry that does not exist does nothing, so it also serves to make sure a browser is
// not installed.
void removeDesktopEntry(const QString& id) {
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QLatin1Char('/') + id);
}

// Follows one setting through its states: missing, an installed browser, one that takes its own
// scheme, and one that is not installed. The records are cleared between the steps so that each
// check sees only its own opening.
TEST_F(HostTest, LinksOpenByTheBrowserSettingOnlyWithInstalledBrowsers) {
    auto& defaults = nuvra::platform::UserDefaults::standard();
    const QString key = QStringLiteral("webBrowser");
    const QUrl web(QStringLiteral("https://example.com/read?x=1"));
    installDesktopEntry(QStringLiteral("firefox.desktop"),
                        QStringLiteral("[Desktop Entry]\nName=Firefox\nExec=firefox %u\nType=Application\n"));
    removeDesktopEntry(QStringLiteral("brave-browser.desktop"));

    defaults.remove(key); // missing: the desktop's browser stands in for the in-app one
    host_->open(web);
    EXPECT_EQ(desktopOpened_, QList<QUrl>{web});

    desktopOpened_.clear();
    defaults.setValue(key, QStringLiteral("firefox"));
    host_->open(web);
    // The entry declares no scheme of its own, so the browser is started by its command with the
    // plain web address and the desktop is not asked.
    ASSERT_EQ(launched_.size(), 1);
    EXPECT_EQ(launched_[0].first, QStringLiteral("firefox.desktop"));
    EXPECT_EQ(launched_[0].second, web);
    EXPECT_TRUE(desktopOpened_.isEmpty());

    // A browser that registers its own scheme is handed the scheme form.
    launched_.clear();
    // Same id, now with a scheme handler in MimeType. The next open must go by the new contents,
    // so the entry cannot be remembered from the last time.
    installDesktopEntry(
        QStringLiteral("firefox.desktop"),
        QStringLiteral("[Desktop Entry]\nExec=firefox %u\nMimeType=text/html;x-scheme-handler/firefox;\n"));
    host_->open(web);
    ASSERT_EQ(desktopOpened_.size(), 1);
    EXPECT_EQ(desktopOpened_[0], *browserSchemeLink(QStringLiteral("firefox"), web));

    // A chosen browser that is not installed is replaced for good.
    desktopOpened_.clear();
    // The entry for this browser was removed at the start, so the choice cannot be met: the link
    // goes to the desktop's browser and the setting itself is rewritten to "safari".
    defaults.setValue(key, QStringLiteral("brave"));
    host_->open(web);
    EXPECT_EQ(defaults.stringValue(key), QStringLiteral("safari"));
    EXPECT_EQ(desktopOpened_, QList<QUrl>{web});
    EXPECT_TRUE(launched_.isEmpty());
    EXPECT_FALSE(BrowserChoice::installedBrowsers().contains(QStringLiteral("brave")));
    EXPECT_TRUE(BrowserChoice::installedBrowsers().contains(QStringLiteral("firefox")));

    // Any other scheme never leaves the application: the user is offered a copy.
    desktopOpened_.clear();
    // Two ways in, a direct open and a tapped link, must both refuse.
    host_->open(QUrl(QStringLiteral("file:///etc/passwd")));
    host_->didSelectLink(*status::StatusLink::fromValue(QStringLiteral("smb://server/share")));
    EXPECT_TRUE(desktopOpened_.isEmpty());
    EXPECT_TRUE(launched_.isEmpty());
    // The refusal shows as a popup menu, found here as the active popup and closed again so that
    // it does not take the input of the steps that follow.
    auto* refused = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->objectName(), QStringLiteral("refusedLinkMenu"));
    refused->close();

    // A status of the service's site opens in the column, whatever the setting.
    const QUrl statusLink(QStringLiteral("https://") + serviceWebHost() + QStringLiteral("/anna/status/4242?s=1"));
    host_->open(statusLink);
    auto* opened = qobject_cast<detail::LoadStatusDetailView*>(host_->topScreen());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->statusId(), QStringLiteral("4242"));
    EXPECT_TRUE(desktopOpened_.isEmpty());
    // The setting and the entry file outlast the test, so both are taken away again.
    defaults.remove(key);
    removeDesktopEntry(QStringLiteral("firefox.desktop"));
}

// With no browser to open a link, the user is told so.
TEST_F(HostTest, ALinkWithNoBrowserSaysSo) {
    // Created before the link is opened, since it can only collect what is announced while it
    // exists.
    const testsupport::AnnouncedTexts errors;
    // Both ways of opening report failure: the desktop's browser and a browser started from its
    // entry.
    setLinkLauncher({[](const QUrl&) { return false; }, [](const DesktopEntry&, const QUrl&) { return false; }});
    nuvra::platform::UserDefaults::standard().remove(QStringLiteral("webBrowser"));
    host_->open(QUrl(QStringLiteral("https://example.com/")));
    EXPECT_EQ(errors.texts(), QStringList{QStringLiteral("Cannot open the link: no web browser was found")});
}

// Lists what a user can choose. Separators are skipped, and a section heading is one of them, so a
// sheet's title does not appear here.
QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            out.append(action->text());
    return out;
}

// The sheet depends on the kind of link: user, hashtag or web address. A user link without a name
// or without an id gives no sheet at all, so callers must be ready for null.
TEST_F(HostTest, LongPressSheetsAndBookmarksThatAreNotAddedTwice) {
    const testsupport::AnnouncedTexts successes(model::Announcements::kSuccessNotification);
    struct Case {
        const char* link;
        QStringList titles; // the sheet's title, then its actions; empty: no sheet
    };
    const Case cases[] = {
        {"user://12/anna", {"@anna", "Tweet", "Share", "View on Twitter", "Mute", "Cancel"}},
        {"hashtag://Qt", {"#Qt", "Tweet", "Share", "Mute", "Cancel"}},
        {"https://example.com/a", {"https://example.com/a", "Tweet", "Share", "Add to Bookmarks", "Cancel"}},
        {"user://12/", {}},
        {"user:///anna", {}},
    };
    for (const Case& c : cases) {
        const std::optional<status::StatusLink> link = status::StatusLink::fromValue(QString::fromLatin1(c.link));
        ASSERT_TRUE(link) << c.link;
        QMenu* menu = host_->didLongPressLink(*link, host_, QPoint(10, 10));
        if (c.titles.isEmpty()) {
            EXPECT_EQ(menu, nullptr) << c.link;
            continue;
        }
        ASSERT_TRUE(menu) << c.link;
        // The title heads the sheet as a section, not as an action.
        EXPECT_EQ(menu->title(), c.titles.first()) << c.link;
        // The first string of the case is the title, so the actions are compared from the second
        // one on.
        EXPECT_EQ(titles(menu), c.titles.mid(1)) << c.link;
        if (QString::fromLatin1(c.link).startsWith(QLatin1String("https"))) {
            // Triggered twice on purpose: the user is told "Bookmarked" both times, but only one
            // bookmark may be stored.
            for (int i = 0; i < 2; ++i) {
                for (QAction* action : menu->actions())
                    if (action->text() == QLatin1String("Add to Bookmarks"))
                        action->trigger();
            }
        }
        menu->close();
    }
    EXPECT_EQ(successes.texts(), (QStringList{QStringLiteral("Bookmarked"), QStringLiteral("Bookmarked")}));
    const store::Results links =
        realm().objects(QStringLiteral("Bookmark")).filter(QStringLiteral("accountId == %@"), {kDemo});
    EXPECT_EQ(links.count(), 1);

    model::Status status = model::Status::make();
    status.setId(QStringLiteral("900"));
    status.setAccountId(kDemo);
    status.setDisplayText(QStringLiteral("keep me"));
    // The same rule for a status, reached through the action and not the sheet: the second call
    // must find the bookmark of status 900 and add nothing.
    host_->perform(settings::StatusAction::bookmark, status, host_);
    host_->perform(settings::StatusAction::bookmark, status, host_);
    EXPECT_EQ(realm()
                  .objects(QStringLiteral("Bookmark"))
                  .filter(QStringLiteral("accountId == %@ AND status.id == %@"), {kDemo, QStringLiteral("900")})
                  .count(),
              1);
}

// Picks an action of a menu with the mouse, showing the menu first when it is not yet shown.
void choose(QMenu* menu, const QString& title) {
    // The link sheet is already open when it is returned, whereas the context menu is handed over
    // unshown.
    if (!menu->isVisible())
        menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* action : menu->actions())
        if (action->text() == title) {
            // An action has a place to click only once the menu is laid out, which is why the menu
            // must be exposed first.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    ADD_FAILURE() << "no " << title.toStdString();
}

// Muting a user from the link sheet, the context menu or the detail screen's more-menu asks the
// service first; once it agreed the filter is stored and the user's statuses leave the store. A
// refusal shows in the banner and leaves the store as it was.
TEST_F(HostTest, MutingAUserFromEachMenuGoesThroughTheServiceAndARefusalChangesNothing) {
    const QString adaStatus = QStringLiteral("1720000000000000000"); // ada_lovelace's, in the sample
    testsupport::AnnouncedTexts errors;
    // As the service gives it, to store afresh before each case.
    std::optional<api::JSON> adas;
    serviceAccountClient(0)->fetchStatus(
        adaStatus, {}, std::nullopt, [&](const api::JSON& json, const api::HTTPResponse&) { adas = json; },
        [&](const api::RequestError&) { adas = api::JSON(); });
    ASSERT_TRUE(waitFor([&] { return adas.has_value(); }));
    ASSERT_TRUE(model::Status::fromJson(*adas, kDemo));
    // Refreshes the store before counting, so that writes made since the last look are included.
    const auto count = [&](const QString& className, const QString& predicate, const QList<store::Arg>& args) {
        realm().refresh();
        return realm().objects(className).filter(predicate, args).count();
    };
    const auto filters = [&] {
        return count(QStringLiteral("UserFilter"), QStringLiteral("accountId == %@"), {kDemo});
    };
    const auto adasStatuses = [&] {
        return count(QStringLiteral("Status"), QStringLiteral("accountId == %@ AND user.id == %@"), {kDemo, kAda});
    };

    // The three places where the user can choose to mute; each runs once with the service agreeing
    // and once with it refusing.
    enum class From { linkSheet, contextMenu, detailMenu };
    struct Case {
        const char* name;
        From from;
        bool refused;
    };
    const Case cases[] = {
        {"link sheet", From::linkSheet, false},     {"link sheet, refused", From::linkSheet, true},
        {"context menu", From::contextMenu, false}, {"context menu, refused", From::contextMenu, true},
        {"detail menu", From::detailMenu, false},   {"detail menu, refused", From::detailMenu, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted mute removes the status, so the case after it has to store it again. After a
        // refusal it is still there, and nothing is added.
        const bool purged = adasStatuses() == 0;
        // safeWrite gives a true result on failure, so false here means that the write went
        // through.
        ASSERT_FALSE(realm().safeWrite([&] {
            realm().remove(realm().objects(QStringLiteral("UserFilter")));
            if (purged)
                realm().add(model::Status::fromJson(*adas, kDemo)->object());
        }));
        ASSERT_EQ(adasStatuses(), 1);
        // A fault left from a refused case would make the next one fail as well, and an old
        // request would satisfy the wait for the mute request below before anything had been sent.
        ASSERT_TRUE(service->clearFaults());
        ASSERT_TRUE(service->clearRequests());
        if (c.refused) {
            ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/mutes/users/create.json"), 500));
        }
        errors.clear();

        switch (c.from) {
        case From::linkSheet: {
            const auto link = status::StatusLink::fromValue(QStringLiteral("user://%1/ada_lovelace").arg(kAda));
            ASSERT_TRUE(link);
            choose(host_->didLongPressLink(*link, host_, QPoint(10, 10)), QStringLiteral("Mute"));
            break;
        }
        case From::contextMenu: {
            status::ContextMenuItem item{status::ContextMenuItem::User{
                host_, QPoint(10, 10), status::ContextMenuScreenName{QStringLiteral("ada_lovelace"), kAda}}};
            // The caller owns the context menu, so it is held here until the case ends.
            std::unique_ptr<QMenu> menu(host_->contextMenu(item));
            ASSERT_TRUE(menu);
            choose(menu.get(), QStringLiteral("Mute"));
            break;
        }
        case From::detailMenu: {
            host_->showStatus(adaStatus);
            auto* screen = qobject_cast<detail::LoadStatusDetailView*>(host_->topScreen());
            ASSERT_TRUE(screen);
            // The detail screen loads its status first; the more-button can be clicked only when
            // the cell is there, visible and done loading.
            ASSERT_TRUE(waitFor([&] {
                return screen->detailView() && !screen->detailView()->isLoading() &&
                       screen->detailView()->focusedCell() && screen->detailView()->focusedCell()->isVisible();
            }));
            QWidget* more = screen->detailView()->focusedCell()->moreButton()->button();
            QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
            auto* menu = screen->detailView()->findChild<QMenu*>(QStringLiteral("moreMenu"));
            ASSERT_TRUE(menu);
            choose(menu, QStringLiteral("Mute @ada_lovelace"));
            // Expected in both cases, refused or not: the screen closes without regard to the
            // service's answer.
            ASSERT_TRUE(waitFor([&] { return !qobject_cast<detail::LoadStatusDetailView*>(host_->topScreen()); }))
                << "the screen closes";
            break;
        }
        }

        // The request is made whether or not the service agrees, so this wait comes before the two
        // outcomes part.
        ASSERT_TRUE(waitFor([&] { return !requestsTo(QStringLiteral("/1.1/mutes/users/create.json")).isEmpty(); }));
        if (c.refused) {
            // The announcement marks the end of a refused attempt; only after it does an unchanged
            // store mean anything.
            ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
            EXPECT_TRUE(errors.texts().first().startsWith(QStringLiteral("Could not mute @ada_lovelace")))
                << errors.texts().first().toStdString();
            EXPECT_EQ(filters(), 0) << "nothing is muted here that the service did not mute";
            EXPECT_EQ(adasStatuses(), 1);
        } else {
            EXPECT_EQ(requestsTo(QStringLiteral("/1.1/mutes/users/create.json"))
                          .first()
                          .queryItemValue(QStringLiteral("user_id")),
                      kAda);
            // Both effects are awaited together, because the filter and the removal of her
            // statuses need not show up at the same moment.
            EXPECT_TRUE(waitFor([&] { return filters() == 1 && adasStatuses() == 0; }));
            EXPECT_TRUE(errors.isEmpty()) << errors.texts().value(0).toStdString();
        }
    }
}

// Chooses a menu's item as the user does: a click on it.
void clickItem(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->text() != title)
            continue;
        ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->actionGeometry(action).isEmpty(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
    }
    ADD_FAILURE() << "no " << title.toStdString() << " in " << titles(menu).join(u',').toStdString();
}

TEST_F(HostTest, TheShareMenuOfAPictureCopiesItOrSavesItWhereTheUserChooses) {
    QPixmap picture(48, 32);
    picture.fill(QColor(200, 40, 90));
    QTemporaryDir folder;
    // What the chooser was asked with, one entry for each time it was opened.
    struct Asked {
        QString caption;
        QString start;
        QString filter;
    };
    QList<Asked> asked;
    QString answer = folder.filePath(QStringLiteral("saved.png"));
    // Takes the place of the file dialog, which would otherwise wait for a person.
    setSaveFileChooser([&](QWidget*, const QString& caption, const QString& start, const QString& filter) {
        asked.append({caption, start, filter});
        return answer;
    });

    QMenu* menu = host_->presentShareSheet(picture, host_, QPoint(10, 10));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("Copy Picture"), QStringLiteral("Save As…")}));
    // Emptied first, so that a picture found afterwards can only come from the menu.
    QApplication::clipboard()->clear();
    clickItem(menu, QStringLiteral("Copy Picture"));
    ASSERT_TRUE(waitFor([&] { return !QApplication::clipboard()->image().isNull(); }));
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), picture.size());
    EXPECT_EQ(copied.pixelColor(5, 5), QColor(200, 40, 90));

    menu = host_->presentShareSheet(picture, host_, QPoint(10, 10));
    clickItem(menu, QStringLiteral("Save As…"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(answer); }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Save Picture"));
    // The dialog must start in the user's pictures folder; only the folder is compared, so the
    // suggested file name is free to change.
    EXPECT_EQ(QFileInfo(asked[0].start).absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).absolutePath());
    EXPECT_EQ(asked[0].filter, QStringLiteral("PNG (*.png)"));
    // Read back from disk, so the size and colour show that a complete picture was written and not
    // just a file created.
    const QImage saved(answer);
    EXPECT_EQ(saved.size(), picture.size());
    EXPECT_EQ(saved.pixelColor(5, 5), QColor(200, 40, 90));

    // Cancelled: nothing is written anywhere.
    answer.clear();
    menu = host_->presentShareSheet(picture, host_, QPoint(10, 10));
    clickItem(menu, QStringLiteral("Save As…"));
    // The second question is the only sign that the menu item ran, since a cancelled save leaves
    // nothing else to wait for.
    ASSERT_TRUE(waitFor([&] { return asked.size() == 2; }));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.png")});
    // The chooser holds references to variables of this test, so it must be taken out before they
    // go.
    setSaveFileChooser({});
}

TEST_F(HostTest, TheShareMenuOfALinkCopiesItOrOpensItInTheBrowser) {
    // Without a setting, links go to the desktop's browser, where the fixture records them.
    nuvra::platform::UserDefaults::standard().remove(QStringLiteral("webBrowser"));
    const QUrl link(QStringLiteral("https://example.com/read?x=1&y=%C3%A9"));
    QMenu* menu = host_->presentShareSheet(link, host_, QPoint(10, 10));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("Copy Link"), QStringLiteral("Send by E-mail"),
                                         QStringLiteral("Open in Browser")}));
    QApplication::clipboard()->clear();
    clickItem(menu, QStringLiteral("Copy Link"));
    ASSERT_TRUE(waitFor([&] { return !QApplication::clipboard()->text().isEmpty(); }));
    // Compared as addresses and not as text, so either spelling of the escaped letter would pass.
    EXPECT_EQ(QUrl(QApplication::clipboard()->text()), link);
    EXPECT_TRUE(desktopOpened_.isEmpty());

    menu = host_->presentShareSheet(link, host_, QPoint(10, 10));
    clickItem(menu, QStringLiteral("Open in Browser"));
    ASSERT_TRUE(waitFor([&] { return !desktopOpened_.isEmpty(); }));
    EXPECT_EQ(desktopOpened_, QList<QUrl>{link});

    // A link of another scheme is only copied: nothing hands it to the desktop.
    menu = host_->presentShareSheet(QUrl(QStringLiteral("file:///etc/passwd")), host_, QPoint(10, 10));
    // A menu still appears for a file address, but without the entry that would hand it on.
    EXPECT_FALSE(titles(menu).contains(QStringLiteral("Open in Browser")));
    menu->close();
}

TEST_F(HostTest, TheStatusMenuOffersItsSevenActionsAndTranslateFollowsTheBrowserSetting) {
    // The wrapper (11) and the status inside it (10) have different texts, so the checks can tell
    // which of the two an action used.
    model::Status original = model::Status::make();
    original.setId(QStringLiteral("10"));
    original.setDisplayText(QStringLiteral("Bonjour & bienvenue"));
    model::Status retweet = model::Status::make();
    retweet.setId(QStringLiteral("11"));
    retweet.setDisplayText(QStringLiteral("RT wrapper"));
    retweet.setRetweetedStatus(original);
    status::ContextMenuItem item{status::ContextMenuItem::Status{host_, retweet}};
    std::unique_ptr<QMenu> menu(host_->contextMenu(item));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu.get()), (QStringList{"Tweet", "Reply", "Show Thread", "Translate", "Share Tweet Link",
                                               "Share Tweet Text", "View on Twitter"}));
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Translate"))
            action->trigger();
    ASSERT_EQ(desktopOpened_.size(), 1);
    // The text comes from status 10, and its & must survive the way through the query.
    EXPECT_EQ(QUrlQuery(desktopOpened_[0]).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
              QStringLiteral("Bonjour & bienvenue"))
        << "a retweet translates the retweeted text";

    // The preview belongs to the caller until it is committed.
    std::unique_ptr<QWidget> preview(host_->previewController(item));
    auto* detailPreview = qobject_cast<detail::LoadStatusDetailView*>(preview.get());
    ASSERT_TRUE(detailPreview);
    // Unlike the translation, the preview is opened with the id of the wrapper, 11, and not of the
    // status inside it.
    EXPECT_EQ(detailPreview->statusId(), QStringLiteral("11"));
    // release() gives the preview up to the host, which puts it on the column as the top screen;
    // keeping it in the unique_ptr would delete it a second time.
    host_->commitPreview(preview.release());
    auto* committed = qobject_cast<detail::LoadStatusDetailView*>(host_->topScreen());
    ASSERT_TRUE(committed);
    // The routes are an interface, so they are cast to QObject before they are compared with the
    // host.
    EXPECT_EQ(dynamic_cast<QObject*>(committed->routes()), host_)
        << "a committed preview routes its taps to the column";
}

} // namespace
