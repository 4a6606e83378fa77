// The event banner: what each announcement shows, in which colour, and when the host is asked to
// show and hide it, on an injected clock.
#include "app/EventAlertView.h"
#include "app/EventBannerHost.h"
#include "api/TwitterError.h"
#include "model/Announcements.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::api;
using namespace nuvra::app;

namespace {

// Follows an announcement from the posted notification to the banner on screen.
// EventBannerListener turns a name and its user info into a text and a success flag,
// EventAlertView shows them and asks its delegate to show and later hide it, and EventBannerHost
// places the banner in a window. The texts are checked by direct calls; the other tests post and
// then run the event loop before they look. RecordingHost notes the requests in order, so they can
// be counted without a window. Banner time passes only when a test advances the manual clock.
struct RecordingHost : EventAlertViewDelegate {
    void showEventAlertView(EventAlertView*) override { calls << QStringLiteral("show"); }
    void hideEventAlertView(EventAlertView*) override { calls << QStringLiteral("hide"); }
    QStringList calls;
};

// Raises a notification by its bare name, for an announcement that the tests do not post through
// Announcements.
void post(const QString& name, const QVariantMap& userInfo) {
    nuvra::platform::NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
}

// Only the code varies between calls; the status and texts stay the same. A different banner for
// 187 and 186 can therefore come only from the code.
TwitterError serviceError(qint64 code) {
    return TwitterError(QStringLiteral("refused"),
                        TwitterError::ErrorKind::urlResponseError(403, {}, code, QStringLiteral("refused")));
}

TEST(EventBannerTexts, EachAnnouncementShowsItsTextOrNothing) {
    struct Case {
        const char* what;
        QString name;
        QVariantMap userInfo;
        // No value means that the announcement shows no banner at all, which is different from a
        // banner with an empty text.
        std::optional<EventAnnouncement> expected;
    };
    // The pairs mark the borders between cases. "Hello world " keeps its trailing space, but a
    // status of nothing but blanks falls back to "Tweet posted". A message of 42 is not text and
    // shows nothing, while a send error that is a plain string still gives the general line.
    const std::vector<Case> cases = {
        {"success message", "EventObserver_success", {{"message", "Saved"}}, EventAnnouncement{"Saved", true}},
        {"error message", "EventObserver_error", {{"message", "Failed"}}, EventAnnouncement{"Failed", false}},
        {"success without message", "EventObserver_success", {}, std::nullopt},
        {"message of another kind", "EventObserver_error", {{"message", 42}}, std::nullopt},
        {"posted status", "statusPosted", {{"status", "Hello world "}}, EventAnnouncement{"Hello world ", true}},
        {"posted status of blanks", "statusPosted", {{"status", "  \n "}}, EventAnnouncement{"Tweet posted", true}},
        {"update error without info", "statusUpdateError", {}, EventAnnouncement{"Cannot post tweet", false}},
        {"duplicate",
         "statusUpdateError",
         {{"error", EventBannerListener::errorValue(serviceError(187))}},
         EventAnnouncement{"Duplicate tweet", false}},
        {"other service code",
         "statusUpdateError",
         {{"error", EventBannerListener::errorValue(serviceError(186))}},
         EventAnnouncement{"Cannot post tweet", false}},
        {"message text",
         "ConversationViewController_messageError",
         {{"text", "You cannot message @ada"}},
         EventAnnouncement{"You cannot message @ada", false}},
        {"message error value",
         "ConversationViewController_messageError",
         {{"error", QStringLiteral("timeout")}},
         EventAnnouncement{"Cannot send message", false}},
        {"message error without anything", "ConversationViewController_messageError", {}, std::nullopt},
        {"muted user", "MuteFilterCreated", {{"user", "ada"}}, EventAnnouncement{"@ada muted", true}},
        {"muted hashtag", "MuteFilterCreated", {{"hashtag", "qt"}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventBannerListener::announcement(c.name, c.userInfo), c.expected) << c.what;
}

class EventBannerTest : public ::testing::Test {
protected:
    // Declared before the scoped scheduler that refers to it, so it is built first and destroyed
    // last.
    nuvra::platform::ManualScheduler clock;
    nuvra::platform::ScopedScheduler scoped{clock};
};

TEST_F(EventBannerTest, ShowsOnOneLineInTheTintAndAsksToHideAfterTwoAndAHalfSeconds) {
    EventAlertView banner;
    RecordingHost host;
    // Set before anything is posted, so the first show request is already recorded.
    banner.setDelegate(&host);
    banner.onThemeChange(*Theme::defaultLight(), QColor(0x12, 0x34, 0x56), QColor());
    // The line break comes out as two spaces in the expected text, which keeps the banner's text
    // on one line.
    nuvra::model::Announcements::postSuccess(QStringLiteral("Two\nwords"));
    // The event loop gets two turns so that queued steps can run before the checks. This does not
    // move the manual clock, so no display time is used up.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(banner.text(), QStringLiteral("Two  words"));
    EXPECT_EQ(banner.backgroundColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(banner.iconName(), QStringLiteral("Checkmark"));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("show")});
    // 2499 ms and then 1 ms more put the limit at exactly 2500 ms: a hide that comes one
    // millisecond early fails the first check, and one that comes late fails the second.
    clock.advance(std::chrono::milliseconds(2499));
    EXPECT_EQ(host.calls.count(QStringLiteral("hide")), 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(host.calls.count(QStringLiteral("hide")), 1);

    // The same banner is used again after its hide. An error is red whatever tint was set above,
    // and it changes the icon too.
    nuvra::model::Announcements::postError(QStringLiteral("Nope"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(banner.backgroundColor(), QColor(255, 0, 0));
    EXPECT_EQ(banner.iconName(), QStringLiteral("Close"));
}

TEST_F(EventBannerTest, ANewerAnnouncementGetsItsFullTime) {
    EventAlertView banner;
    RecordingHost host;
    banner.setDelegate(&host);
    nuvra::model::Announcements::postSuccess(QStringLiteral("first"));
    QCoreApplication::processEvents();
    // The second text comes at 1000 ms, so its 2500 ms end at 3500. The next step goes to 2600,
    // past the 2500 at which the first would have ended, and the last one reaches 3500 exactly. A
    // single hide in total shows that the first text's timer asked for nothing.
    clock.advance(std::chrono::milliseconds(1000));
    nuvra::model::Announcements::postSuccess(QStringLiteral("second"));
    QCoreApplication::processEvents();
    EXPECT_EQ(banner.text(), QStringLiteral("second"));
    clock.advance(std::chrono::milliseconds(1600)); // 2.6 s after the first
    EXPECT_EQ(host.calls.count(QStringLiteral("hide")), 0) << "the second banner may not vanish early";
    clock.advance(std::chrono::milliseconds(900));
    EXPECT_EQ(host.calls.count(QStringLiteral("hide")), 1);
}

TEST_F(EventBannerTest, AClickHidesAtOnceAndTheLaterHideDoesNoHarm) {
    // Set before the host is built. The banner's final place and its hiding are checked without
    // giving an animation time to run.
    qputenv("NUVRA_REDUCED_MOTION", "1");
    EventBannerHost host(new QWidget());
    host.resize(500, 300);
    host.show();
    nuvra::model::Announcements::postSuccess(QStringLiteral("Bookmarked"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EventAlertView* banner = host.eventAlertView();
    ASSERT_TRUE(host.isBannerShown());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->geometry().top(), nuvra::kit::BannerHost::kTopMargin);
    // The clock does not move between the click and the checks, so the click itself must hide the
    // banner.
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_FALSE(host.isBannerShown());
    EXPECT_FALSE(banner->isVisible());
    // Goes beyond the 2500 ms after which the hide is due, so a hide still pending from before the
    // click would arrive while the banner is already gone.
    clock.advance(std::chrono::milliseconds(3000));
    EXPECT_FALSE(host.isBannerShown());
}

// Every line the banner draws fits its text area and together they hold the whole text.
void expectShownWhole(const EventAlertView& banner, const QString& text) {
    const QStringList lines = banner.textLines();
    const QFontMetrics metrics(banner.font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), banner.textRect().width()) << line.toStdString();
    // Spaces are dropped on both sides because wrapping may swallow the one at a break. What
    // remains must match character for character, so a cut or shortened text fails even if each
    // line fits.
    const QString shown = lines.join(QString()).remove(QLatin1Char(' '));
    const QString whole = QString(text).remove(QLatin1Char(' '));
    EXPECT_EQ(shown, whole);
    // Fitting in width is not enough: the lines stacked at the font's height must also fit in the
    // banner's height.
    EXPECT_LE(int(lines.size()) * metrics.height(), banner.height());
}

TEST_F(EventBannerTest, ATextWiderThanTheWindowWrapsAndIsReadWhole) {
    qputenv("NUVRA_REDUCED_MOTION", "1");
    const QString texts[] = {
        QStringLiteral("Cannot post tweet: the service refused it. It is kept in Drafts."),
        QStringLiteral("Cannot open the link: no web browser was found"),
        QStringLiteral("Could not like the tweet: https://api.example.com/1.1/favorites/create.json?id=123456789"),
        QStringLiteral("Cannot save: the disk is full"),
    };
    EventBannerHost host(new QWidget());
    // Narrow on purpose, to force wrapping. One of the texts holds a long address without spaces,
    // which leaves no gap between words to break at.
    host.resize(320, 400);
    host.show();
    EventAlertView* banner = host.eventAlertView();
    for (const QString& text : texts) {
        nuvra::model::Announcements::postError(text);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The clock is not advanced between texts, so each one replaces a banner that is still
        // shown and the lines must be worked out again every time.
        ASSERT_TRUE(host.isBannerShown());
        EXPECT_LE(banner->width(), host.width());
        expectShownWhole(*banner, text);
    }
    // A short text stays on one line.
    nuvra::model::Announcements::postSuccess(QStringLiteral("Bookmarked"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Comes after the long texts on the same banner, so lines left over from an earlier one would
    // show up here.
    EXPECT_EQ(banner->textLines(), QStringList{QStringLiteral("Bookmarked")});
}

TEST_F(EventBannerTest, EveryBannerShowsTheSameAnnouncement) {
    EventAlertView first;
    EventAlertView second;
    // Each banner has its own recorder, so one that shows twice cannot make up for one that does
    // not show.
    RecordingHost hostA;
    RecordingHost hostB;
    first.setDelegate(&hostA);
    second.setDelegate(&hostB);
    post(QStringLiteral("MuteFilterCreated"), {{QStringLiteral("user"), QStringLiteral("grace")}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(first.text(), QStringLiteral("@grace muted"));
    EXPECT_EQ(second.text(), QStringLiteral("@grace muted"));
    // Comparing the whole list checks that each host was asked to show exactly once and, with the
    // clock standing still, not yet to hide.
    EXPECT_EQ(hostA.calls, QStringList{QStringLiteral("show")});
    EXPECT_EQ(hostB.calls, QStringList{QStringLiteral("show")});
}

} // namespace
