#include "StoreFixture.h"

using namespace storetest;

namespace {

class DetachTest : public StoreTest {};

TEST_F(DetachTest, DeepCopyWithTwoAuthorCopiesWhenStatusAndQuoteShareTheAuthor) {
    Object author = makeUser(QStringLiteral("9"), QStringLiteral("Same"), QStringLiteral("same"));
    author.list(u"entities").append(makeEntity(0, 3, QStringLiteral("bio")));
    Object status = makeRichStatus(QStringLiteral("a"), 1);
    status.setLink(u"user", author);
    status.link(u"quotedStatus").setLink(u"user", author);
    status.list(u"tags").append(QStringLiteral("x"));
    status.list(u"tags").append(QStringLiteral("y"));
    ASSERT_FALSE(realm->safeWrite([&] { realm->add(status); }));
    EXPECT_EQ(realm->objects(QStringLiteral("User")).count(), 1); // one stored author, linked twice

    Object copy = status.detached();
    EXPECT_FALSE(copy.isManaged());
    EXPECT_FALSE(copy.link(u"user").isManaged());
    EXPECT_NE(copy.link(u"user"), copy.link(u"quotedStatus").link(u"user")); // two distinct copies
    EXPECT_EQ(copy.link(u"quotedStatus").link(u"user").string(u"screenName"), QStringLiteral("same"));
    EXPECT_EQ(copy.link(u"user").list(u"entities").at(0).string(u"text"), QStringLiteral("bio"));
    EXPECT_EQ(copy.string(u"text"), status.string(u"text"));
    EXPECT_EQ(copy.date(u"timestamp"), status.date(u"timestamp"));
    EXPECT_FALSE(copy.optionalString(u"inReplyToStatusId").has_value()); // absent stays absent
    EXPECT_FALSE(copy.value(u"score").isValid());
    EXPECT_EQ(copy.list(u"tags").values(), (QVariantList{QStringLiteral("x"), QStringLiteral("y")}));
    ASSERT_EQ(copy.list(u"media").count(), 1);
    EXPECT_EQ(copy.list(u"media").at(0).list(u"variants").count(), 2);

    // Added for a new owner, the copy is independent of the source.
    ASSERT_FALSE(realm->safeWrite([&] { realm->add(copy); }));
    EXPECT_EQ(realm->objects(QStringLiteral("User")).count(), 3);
    ASSERT_FALSE(realm->safeWrite([&] { realm->removeCascading(status); }));
    EXPECT_TRUE(copy.isValid());
    EXPECT_EQ(copy.link(u"quotedStatus").link(u"user").string(u"name"), QStringLiteral("Same"));
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 2);
}

TEST_F(DetachTest, DetachedListsAndPrimaryKeys) {
    Object timeline = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("t"));
    ASSERT_FALSE(realm->safeWrite([&] {
        timeline.list(u"statuses").append(makeStatus(QStringLiteral("a"), 2, QStringLiteral("two")));
        timeline.list(u"statuses").append(makeStatus(QStringLiteral("a"), 1, QStringLiteral("one")));
    }));
    List copy = timeline.list(u"statuses").detached();
    EXPECT_FALSE(copy.isManaged());
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.at(0).string(u"text"), QStringLiteral("two"));
    EXPECT_FALSE(copy.at(1).isManaged());

    Object status = timeline.list(u"statuses").at(0);
    List tags = status.list(u"tags").detached();
    EXPECT_TRUE(tags.isEmpty());

    // A copy of an object with a primary key keeps the key, so it cannot sit beside its source.
    Object timelineCopy = timeline.detached();
    EXPECT_EQ(timelineCopy.string(u"accountId"), QStringLiteral("t"));
    EXPECT_EQ(timelineCopy.list(u"statuses").count(), 2);
    EXPECT_TRUE(realm->safeWrite([&] { realm->add(timelineCopy); }));

    // A standalone copy can fill another object's list.
    Object other = realm->getOrCreate(QStringLiteral("Timeline"), QStringLiteral("u"));
    ASSERT_FALSE(realm->safeWrite([&] { other.setList(u"statuses", copy); }));
    EXPECT_EQ(ids(other.list(u"statuses").asResults()), (QStringList{"2", "1"}));
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 4);
}

TEST_F(DetachTest, UnmanagedObjectsDetachToo) {
    Object s = makeRichStatus(QStringLiteral("a"), 5);
    Object copy = s.detached();
    EXPECT_NE(copy, s);
    EXPECT_NE(copy.link(u"user"), s.link(u"user"));
    EXPECT_EQ(copy.link(u"quotedStatus").string(u"text"), QStringLiteral("Quoted 5"));
    copy.setValue(u"text", QStringLiteral("changed"));
    EXPECT_NE(s.string(u"text"), QStringLiteral("changed"));
}

} // namespace
