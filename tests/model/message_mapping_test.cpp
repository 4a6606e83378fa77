/*
 * Checks how DirectMessageEvent::fromJson() turns an API event into a message as one account sees
 * it. The account id passed in decides the direction, the other party and the key, so one event
 * gives different messages for its sender and its recipient. The mapping also derives a display
 * text, with links replaced or removed, and places the entities in it; entitySummary() condenses
 * those ranges into a string that can be compared. The last test lists events that must be
 * refused.
 */
#include "model/DirectMessageEvent.h"
#include "model/ModelFixtures.h"

using namespace nuvra::api;

using namespace nuvra::model;
using namespace nuvra::model::testing;

namespace {

TEST(MessageMapping, EventWithMediaDropsTheMediaLinkAndTakesDirectionFromTheAccount) {
    const JSON event = fixture(QStringLiteral("dm_event_media"));
    const std::optional<DirectMessageEvent> received = DirectMessageEvent::fromJson(event, QStringLiteral("1001"));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->id(), QStringLiteral("1700000000000000001"));
    EXPECT_EQ(received->accountId(), QStringLiteral("1001"));
    EXPECT_TRUE(received->incoming());
    EXPECT_EQ(received->userId(), QStringLiteral("1002"));
    EXPECT_FALSE(received->read());
    // The mapping fills in only the other party's id; the user link stays null.
    EXPECT_TRUE(received->user().isNull());
    EXPECT_EQ(received->timestamp(), QDateTime::fromMSecsSinceEpoch(1608201645123LL, Qt::UTC));
    EXPECT_EQ(received->text(), QStringLiteral("Look at this 😀 https://t.co/dmm3d"));
    // The link to the media is cut from the display text while text() keeps it. The space before
    // the link stays.
    EXPECT_EQ(received->displayText(), QStringLiteral("Look at this 😀 "));
    // This range still describes text(), not the display text: 15 characters come before the link
    // if the emoji counts as one, and the link is 18 long, which gives 15-33.
    EXPECT_EQ(entitySummary(*received), QStringLiteral("pic.twitter.com/dmm3d 15-33"));
    ASSERT_EQ(received->mediaEntities().count(), 1);
    EXPECT_EQ(received->mediaEntities().at(0).type(), MediaEntity::Type::photo);
    EXPECT_EQ(received->mediaEntities().at(0).id(), QStringLiteral("1600000000000000030"));

    // The same event seen by the other signed-in account: its own key and the other direction.
    const std::optional<DirectMessageEvent> sent = DirectMessageEvent::fromJson(event, QStringLiteral("1002"));
    ASSERT_TRUE(sent.has_value());
    EXPECT_FALSE(sent->incoming());
    EXPECT_EQ(sent->userId(), QStringLiteral("1001"));
    EXPECT_NE(sent->accountEventKey(), received->accountEventKey());
}

// Leaves message_create open and ends in a comma, so each row adds one more member and closes both
// that object and the outer one.
#define EVENT_HEAD                                                                                                     \
    R"("id": "5", "created_timestamp": "999", "message_create": {"sender_id": "2", "target": {"recipient_id": "1"}, )"

TEST(MessageMapping, TextRules) {
    // Entities are placed by searching the display text. In "a U b" the link covers 2-3, and once
    // U has become DD it covers 2-4. The search ignores case, so "qt" finds #QT. An emoji takes
    // two UTF-16 units in a QString, which turns [2, 6] into 3-7. Each search continues after the
    // previous match, or both @bob mentions would land on 0-4.
    struct Row {
        const char* name;
        const char* json;
        const char* displayText;
        // In these rows a star follows an entity that was found. #zz is not in the text, so it
        // keeps its original 0-1 without a star.
        const char* entities;
    } rows[] = {
        {"link replaced and placed", "{" EVENT_HEAD R"("message_data": {"text": "a U b", "entities": {"urls": [
            {"url": "U", "display_url": "DD", "expanded_url": "https://dd", "indices": [2, 3]}]}}}})",
         "a DD b", "DD 2-4*"},
        {"hashtag in capitals", "{" EVENT_HEAD R"("message_data": {"text": "go #QT", "entities": {"hashtags": [
            {"text": "qt", "indices": [3, 6]}]}}}})",
         "go #QT", "#qt 3-6*"},
        {"emoji before mention moves it by two",
         "{" EVENT_HEAD R"("message_data": {"text": "😀 @bob", "entities": {"user_mentions": [
            {"id_str": "9", "name": "B", "screen_name": "bob", "indices": [2, 6]}]}}}})",
         "😀 @bob", "@bob 3-7*"},
        {"two mentions take successive occurrences",
         "{" EVENT_HEAD R"("message_data": {"text": "@bob @bob", "entities": {"user_mentions": [
            {"id_str": "9", "name": "B", "screen_name": "bob", "indices": [0, 4]},
            {"id_str": "9", "name": "B", "screen_name": "bob", "indices": [5, 9]}]}}}})",
         "@bob @bob", "@bob 0-4*; @bob 5-9*"},
        {"missing needle keeps its range, later ones still found",
         "{" EVENT_HEAD R"("message_data": {"text": "x #b", "entities": {"hashtags": [
            {"text": "zz", "indices": [0, 1]}, {"text": "b", "indices": [2, 4]}]}}}})",
         "x #b", "#zz 0-1; #b 2-4*"},
        {"no message data", "{" EVENT_HEAD R"("x": 1}})", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto message = DirectMessageEvent::fromJson(jsonOf(row.json), QStringLiteral("1"));
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->displayText(), QString::fromUtf8(row.displayText));
        EXPECT_EQ(entitySummary(*message), QString::fromUtf8(row.entities));
        // The timestamp in EVENT_HEAD is the string "999" and is read as milliseconds.
        EXPECT_EQ(message->timestamp(), QDateTime::fromMSecsSinceEpoch(999, Qt::UTC));
    }
}

TEST(MessageMapping, RequiredFields) {
    // In order: a timestamp that is a number, one with a leading space, one too large for 64 bits,
    // no id, no recipient, no sender, and an array instead of an object. The absent message_data
    // is not the reason, since TextRules accepts an event without it.
    const char* rejected[] = {
        R"({"id": "5", "created_timestamp": 999, "message_create": {"sender_id": "2", "target": {"recipient_id": "1"}}})",
        R"({"id": "5", "created_timestamp": " 999", "message_create": {"sender_id": "2", "target": {"recipient_id": "1"}}})",
        R"({"id": "5", "created_timestamp": "99999999999999999999", "message_create": {"sender_id": "2", "target": {"recipient_id": "1"}}})",
        R"({"created_timestamp": "999", "message_create": {"sender_id": "2", "target": {"recipient_id": "1"}}})",
        R"({"id": "5", "created_timestamp": "999", "message_create": {"sender_id": "2", "target": {}}})",
        R"({"id": "5", "created_timestamp": "999", "message_create": {"target": {"recipient_id": "1"}}})",
        R"([{"id": "5"}])",
    };
    for (const char* json : rejected)
        EXPECT_FALSE(DirectMessageEvent::fromJson(jsonOf(json), QStringLiteral("1")).has_value()) << json;
}

} // namespace
