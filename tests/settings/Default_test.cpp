/*
 * Exercises the typed settings against the process-wide UserDefaults store, including writes of
 * the wrong kind made behind a setting's back. The fixture clears the known keys and registers the
 * built-in values before a test body runs, so a read finds either what the test stored, the
 * registered value, or the setting's own fallback. Simple values are checked by kind, while
 * palettes, swipe gestures and the trends location are checked as encoded bytes in the store.
 * Observers on the shared notification centre show which writes are announced.
 */
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/Default.h"
#include "platform/SettingsKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace nuvra::app;
using namespace nuvra::settings;

namespace {

nuvra::platform::UserDefaults& defaults() {
    return nuvra::platform::UserDefaults::standard();
}

// The keys the fixture wipes. A key that a test writes has to be listed here, spelled exactly as
// stored (note the hyphen in sidebar-size), or its value leaks into the next test through the
// shared store.
const char* const kAllKeys[] = {"roundAvatar",        "dateFormat",          "webBrowser",        "textSize",
                                "showTabSuggestion",  "syncReadingPosition", "useSmallColumns",   "showTabLabels",
                                "useSystemTintMode",  "fullsizeMedia",       "columnSize",        "useCompactLayout",
                                "selectedThemeStyle", "selectedLightTheme",  "selectedDarkTheme", "tintColor",
                                "mutedTintColor",     "statusCellLayout",    "trendsLocation",    "lastDataTrim",
                                "swipeGestures",      "translatorHost",      "sidebar-size",      "sceneSessions"};

class DefaultTest : public testing::Test {
protected:
    // Clearing comes first so that leftovers from an earlier run cannot hide a registered value.
    // Registration is repeated for every test.
    void SetUp() override {
        for (const char* key : kAllKeys)
            defaults().remove(QLatin1String(key));
        Default::registerDefaults();
    }
    // GoogleTest calls this even when an ASSERT ended the test body early, so a failed test does
    // not leave its values behind.
    void TearDown() override {
        for (const char* key : kAllKeys)
            defaults().remove(QLatin1String(key));
    }
};

// The registered value of each key, how it reads, and a stored value of another kind that must
// read as the registered value.
struct Registered {
    const char* key;
    // Its metatype also picks the getter in readAs, so the C++ type written in the table matters
    // as much as the number.
    QVariant expected;
    QVariant otherKind;
};

// Reads through the getter that fits the type, turning "no value" into something the table never
// expects. The boolean rows all expect true, so a missing value read as false fails the
// comparison, and numbers use -999 for the same purpose.
QVariant readAs(const QString& key, QMetaType type) {
    if (type == QMetaType::fromType<bool>())
        return defaults().boolValue(key).value_or(false);
    if (type == QMetaType::fromType<QString>())
        return defaults().stringValue(key).value_or(QString());
    if (type == QMetaType::fromType<qlonglong>())
        return defaults().integerValue(key).value_or(-999);
    // What is left is treated as double. A plain int in the table would land here too, which is
    // why textSize is written as qlonglong(0).
    return defaults().doubleValue(key).value_or(-999.0);
}

// Several of the wrong-kind values would convert if the store were lenient: the text "12" could
// become 12 and "500" could become 500.0. They show that a getter goes by the stored kind and does
// not parse.
const Registered kRegistered[] = {
    {"roundAvatar", true, QStringLiteral("no")},
    {"dateFormat", QStringLiteral("relative"), qlonglong(3)},
    {"webBrowser", QStringLiteral("nuvra"), false},
    {"textSize", qlonglong(0), QStringLiteral("12")},
    {"showTabSuggestion", true, QByteArray("true")},
    {"syncReadingPosition", true, QStringLiteral("false")},
    {"useSmallColumns", true, QVariantList{false}},
    {"showTabLabels", true, 2.5},
    {"useSystemTintMode", true, QStringLiteral("yes")},
    {"fullsizeMedia", true, QVariantMap{{QStringLiteral("a"), false}}},
    {"columnSize", 360.0, QStringLiteral("500")},
};

TEST_F(DefaultTest, RegistersExactlyTheElevenBuiltInValues) {
    const QVariantMap registered = Default::registeredValues();
    // The size together with the lookup of eleven distinct names below proves the set is exact:
    // nothing missing and nothing extra.
    EXPECT_EQ(registered.size(), 11);
    for (const Registered& row : kRegistered)
        EXPECT_TRUE(registered.contains(QLatin1String(row.key))) << row.key;
    // Registered as an integer although the table expects 360.0, so the tests cover a double read
    // of an integer value.
    EXPECT_EQ(registered.value(QStringLiteral("columnSize")).metaType(), QMetaType::fromType<qlonglong>());
}

TEST_F(DefaultTest, FreshInstallReadsTheBuiltInValues) {
    for (const Registered& row : kRegistered) {
        const QString key = QLatin1String(row.key);
        EXPECT_EQ(readAs(key, row.expected.metaType()), row.expected) << row.key;
        EXPECT_FALSE(defaults().contains(key)) << row.key << ": registration is not stored";
    }
    // The same key must also answer as an integer, the kind it was registered with.
    EXPECT_EQ(defaults().integerValue(QStringLiteral("columnSize")), 360);
    // This key is not among the registered values, so an empty result is accepted as false here.
    EXPECT_EQ(defaults().boolValue(QStringLiteral("useCompactLayout")).value_or(false), false);
    EXPECT_EQ(Default::kStatusCellLayout.get(), 0);
}

TEST_F(DefaultTest, ValueOfAnotherKindReadsAsTheBuiltInValue) {
    for (const Registered& row : kRegistered) {
        const QString key = QLatin1String(row.key);
        // A failed write would leave the registered value in place and let the comparison pass for
        // the wrong reason, so it ends the test.
        ASSERT_TRUE(defaults().setValue(key, row.otherKind)) << row.key;
        EXPECT_EQ(readAs(key, row.expected.metaType()), row.expected) << row.key;
    }
}

TEST_F(DefaultTest, RegistrationNeverOverridesStoredValues) {
    defaults().setValue(QStringLiteral("roundAvatar"), false);
    defaults().setValue(QStringLiteral("columnSize"), 420.0);
    // SetUp has already registered once. This second call runs with values in the store, as on a
    // later launch, and must leave both alone.
    Default::registerDefaults();
    EXPECT_EQ(defaults().boolValue(QStringLiteral("roundAvatar")), false);
    EXPECT_EQ(defaults().doubleValue(QStringLiteral("columnSize")), 420.0);
}

// The simple settings read what was set, and their fallback (or none) when the key is missing or
// holds a value of another kind.
TEST_F(DefaultTest, SimpleSettingsReadWhatWasSetElseTheirFallback) {
    EXPECT_FALSE(Default::kUseCompactLayout.get());
    Default::kUseCompactLayout.set(true);
    EXPECT_TRUE(Default::kUseCompactLayout.get());
    // Written straight to the store, past the typed setter. The setting was true just before, so
    // reading false shows the fallback and not a remembered value.
    defaults().setValue(QStringLiteral("useCompactLayout"), QStringLiteral("yes"));
    EXPECT_FALSE(Default::kUseCompactLayout.get());

    EXPECT_EQ(Default::kTranslatorHost.get(), QStringLiteral("translate.google.com"));
    Default::kTranslatorHost.set(QStringLiteral("translate.example"));
    EXPECT_EQ(Default::kTranslatorHost.get(), QStringLiteral("translate.example"));
    // A number is not turned into the text "3.5"; the host falls back instead.
    defaults().setValue(QStringLiteral("translatorHost"), 3.5);
    EXPECT_EQ(Default::kTranslatorHost.get(), QStringLiteral("translate.google.com"));

    // This setting has no fallback, so both a missing key and the text stored further down read as
    // nullopt.
    EXPECT_EQ(Default::kSidebarSize.get(), std::nullopt);
    Default::kSidebarSize.set(280.0);
    EXPECT_EQ(Default::kSidebarSize.get(), 280.0);
    EXPECT_EQ(defaults().doubleValue(QStringLiteral("sidebar-size")), 280.0);
    defaults().setValue(QStringLiteral("sidebar-size"), QStringLiteral("wide"));
    EXPECT_EQ(Default::kSidebarSize.get(), std::nullopt);

    const QVariantList sessions{QVariantMap{{QStringLiteral("kind"), QStringLiteral("main")}}};
    Default::kSceneSessions.set(sessions);
    EXPECT_EQ(Default::kSceneSessions.get(), sessions);
}

// Only the integers 0 to 2 are accepted. 3 and -1 lie just outside and read as 0, and the text "2"
// reads as 0 because its kind is wrong even though its digits are in range.
TEST_F(DefaultTest, StatusCellLayoutIsRangeChecked) {
    struct Row {
        QVariant stored;
        int read;
    };
    const Row rows[] = {{qlonglong(0), 0},  {qlonglong(1), 1}, {qlonglong(2), 2},       {qlonglong(3), 0},
                        {qlonglong(-1), 0}, {QVariant(), 0},   {QStringLiteral("2"), 0}};
    for (const Row& row : rows) {
        defaults().setValue(QStringLiteral("statusCellLayout"), row.stored);
        EXPECT_EQ(Default::kStatusCellLayout.get(), row.read) << row.stored.toString().toStdString();
    }
}

TEST_F(DefaultTest, PalettesFallBackToTheBuiltInOnes) {
    EXPECT_EQ(Default::kSelectedLightTheme.get(), Theme::defaultLight());
    EXPECT_EQ(Default::kSelectedDarkTheme.get(), Theme::defaultDark());

    // Starts from a complete encoded palette and drops one colour, so the only defect is the
    // missing entry. A partial palette is refused whole, not filled in from the default.
    QJsonObject withoutAlert = QJsonDocument::fromJson(Theme::black()->encode()).object();
    withoutAlert.remove(QStringLiteral("alertBackground"));
    const QVariant unusable[] = {QStringLiteral("blackTheme"), QJsonDocument(withoutAlert).toJson(), QByteArray("{}"),
                                 QByteArray("not json"), qlonglong(1)};
    for (const QVariant& stored : unusable) {
        defaults().setValue(QStringLiteral("selectedDarkTheme"), stored);
        EXPECT_EQ(Default::kSelectedDarkTheme.get(), Theme::defaultDark());
        // Reading must not repair or delete what it cannot use; the stored value stays exactly as
        // written.
        EXPECT_EQ(defaults().object(QStringLiteral("selectedDarkTheme")), stored) << "left as it was";
    }
}

TEST_F(DefaultTest, PalettesAreStoredAsJsonDataWithoutAnnouncement) {
    int posts = 0;
    // The token is declared after the counter its callback captures by reference, so it is
    // destroyed first, while the counter still exists.
    auto token = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
        QString(), [&](const nuvra::platform::Notification&) { ++posts; });
    Default::kSelectedDarkTheme.set(*Theme::black());
    Default::kSelectedLightTheme.set(*Theme::sepia());
    EXPECT_EQ(posts, 0);
    // Guards the dereference on the next line, which would be undefined on an empty optional.
    ASSERT_TRUE(defaults().dataValue(QStringLiteral("selectedDarkTheme")));
    EXPECT_EQ(*defaults().dataValue(QStringLiteral("selectedDarkTheme")), Theme::black()->encode());
    // Both sides are dereferenced, so the palettes themselves are compared and not the handles to
    // them.
    EXPECT_EQ(*Default::kSelectedDarkTheme.get(), *Theme::black());
    EXPECT_EQ(*Default::kSelectedLightTheme.get(), *Theme::sepia());
}

TEST_F(DefaultTest, SwipeGesturesReadStrictlyAndAnnounceEachWrite) {
    const SwipeGestures builtIn{{StatusAction::reply, StatusAction::quote},
                                {StatusAction::like, StatusAction::retweet, StatusAction::bookmark}};
    EXPECT_EQ(Default::kSwipeGestures.get(), builtIn);

    // Each entry breaks one rule: an unknown action, a missing list, text in place of a list, a
    // number inside a list, and an array at the top level. In the first, "reply" is valid, yet one
    // bad neighbour discards the whole value.
    const QByteArray unusable[] = {
        R"({"rightSwipeActions":["reply","dance"],"leftSwipeActions":[]})",
        R"({"rightSwipeActions":["share"]})",
        R"({"rightSwipeActions":"share","leftSwipeActions":[]})",
        R"({"rightSwipeActions":[1],"leftSwipeActions":[]})",
        "[]",
    };
    for (const QByteArray& stored : unusable) {
        defaults().setValue(QStringLiteral("swipeGestures"), stored);
        EXPECT_EQ(Default::kSwipeGestures.get(), builtIn) << stored.toStdString();
    }

    // Holds what the store contained at the moment of each post. This proves the order inside
    // set(): the value is written first and announced afterwards, so an observer that reads the
    // setting sees the new one.
    std::vector<std::optional<QByteArray>> storedAtPost;
    auto token = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("it.orbeck.ios.nuvra.swipe-actions-did-change"), [&](const nuvra::platform::Notification& n) {
            EXPECT_EQ(n.object, nullptr);
            EXPECT_TRUE(n.userInfo.isEmpty());
            storedAtPost.push_back(defaults().dataValue(QStringLiteral("swipeGestures")));
        });
    const SwipeGestures mine{{StatusAction::viewOnTwitter, StatusAction::showThread}, {StatusAction::share}};
    Default::kSwipeGestures.set(mine);
    ASSERT_EQ(storedAtPost.size(), 1u);
    EXPECT_EQ(storedAtPost[0], mine.encode());
    EXPECT_EQ(Default::kSwipeGestures.get(), mine);
    const QJsonObject object = QJsonDocument::fromJson(mine.encode()).object();
    // The first brace list of a SwipeGestures is the right side, and the order of actions survives
    // encoding.
    EXPECT_EQ(object.value(QStringLiteral("rightSwipeActions")).toVariant(),
              (QVariantList{QStringLiteral("viewOnTwitter"), QStringLiteral("showThread")}));
    // Going back to the built-in gestures is still a write and is announced like any other.
    Default::kSwipeGestures.set(builtIn);
    EXPECT_EQ(storedAtPost.size(), 2u);
}

TEST_F(DefaultTest, TrendsLocationRoundTripsAndReadsNoneOtherwise) {
    EXPECT_FALSE(Default::kTrendsLocation.get());
    const Location berlin{QStringLiteral("Berlin"), 638242, 23424829};
    Default::kTrendsLocation.set(berlin);
    EXPECT_EQ(Default::kTrendsLocation.get(), berlin);
    const QJsonObject object =
        QJsonDocument::fromJson(*defaults().dataValue(QStringLiteral("trendsLocation"))).object();
    // toInteger() gives 0 for text, so this also shows the id is written as a JSON number.
    EXPECT_EQ(object.value(QStringLiteral("woeId")).toInteger(), 638242);

    // Clearing keeps the key and stores the JSON text null, unlike the trim date and muted tint
    // below, whose keys are removed.
    Default::kTrendsLocation.set(std::nullopt);
    EXPECT_EQ(defaults().dataValue(QStringLiteral("trendsLocation")), QByteArray("null"));
    EXPECT_FALSE(Default::kTrendsLocation.get());

    // The first three fail on content: an id given as text, a fractional id, and no name. The last
    // is well-formed JSON but stored as a string, and only byte data is accepted.
    for (const QVariant& stored : {QVariant(QByteArray(R"({"name":"X","woeId":"1","parentId":2})")),
                                   QVariant(QByteArray(R"({"name":"X","woeId":1.5,"parentId":2})")),
                                   QVariant(QByteArray(R"({"woeId":1,"parentId":2})")),
                                   QVariant(QStringLiteral(R"({"name":"X","woeId":1,"parentId":2})"))}) {
        defaults().setValue(QStringLiteral("trendsLocation"), stored);
        EXPECT_FALSE(Default::kTrendsLocation.get());
    }
}

TEST_F(DefaultTest, LastDataTrimStoresSecondsOrRemovesTheKey) {
    EXPECT_EQ(Default::kLastDataTrim.get(), 0.0);
    // The setter takes a date and the getter returns seconds: 1700000000500 ms becomes
    // 1700000000.5, so the half second must survive.
    Default::kLastDataTrim.set(QDateTime::fromMSecsSinceEpoch(1700000000500, QTimeZone::utc()));
    EXPECT_EQ(defaults().doubleValue(QStringLiteral("lastDataTrim")), 1700000000.5);
    Default::kLastDataTrim.set(std::nullopt);
    EXPECT_FALSE(defaults().contains(QStringLiteral("lastDataTrim")));
    EXPECT_EQ(Default::kLastDataTrim.get(), 0.0);
}

TEST_F(DefaultTest, MutedTintColourIsStoredAsTextOrRemoved) {
    QColor tint(255, 0, 0);
    tint.setAlphaF(0.7f);
    Default::kMutedTintColor.set(tint);
    // Alpha comes first, then red, green and blue. 0.7 of 255 is 178.5, which ends up as 179, or
    // B3 in hex.
    EXPECT_EQ(defaults().stringValue(QStringLiteral("mutedTintColor")), QStringLiteral("B3FF0000"));
    Default::kMutedTintColor.set(QColor()); // no text form
    EXPECT_FALSE(defaults().contains(QStringLiteral("mutedTintColor")));
    // The key is already gone at this point, so a colour is stored again to give the nullopt call
    // something to remove.
    Default::kMutedTintColor.set(QColor(Qt::blue));
    Default::kMutedTintColor.set(std::nullopt);
    EXPECT_FALSE(defaults().contains(QStringLiteral("mutedTintColor")));
}

} // namespace
