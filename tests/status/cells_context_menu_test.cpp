#include "cells_test_support.h"

#include <gtest/gtest.h>

using namespace nuvra::status;
using namespace cellstest;

namespace {

Status quoteWithText() {
    Status status = linkedStatus(QStringLiteral("300"));
    status.setQuotedStatus(makeStatus(QStringLiteral("the quoted status"), QStringLiteral("301")));
    return status;
}

Status withMedia(std::initializer_list<MediaEntity::Type> types) {
    Status status = makeStatus(QStringLiteral("media"), QStringLiteral("400"));
    int i = 0;
    for (MediaEntity::Type type : types) {
        MediaEntity media = addMedia(status, type, QStringLiteral("m%1").arg(i++), QString(), 1.0);
        media.setExpandedUrl(QStringLiteral("https://video.example/watch?v=%1").arg(i));
    }
    return status;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { setLayout(0); }
    QPoint inCell(const QWidget* view, QPoint local) const { return view->mapTo(&cell, local); }
    QPoint centreOf(const QWidget* view) const { return inCell(view, view->rect().center()); }
    StatusTableViewCell cell;
};

} // namespace

TEST_F(MenuTest, AvatarQuotedBoxTextLinksThenTheStatusInThisOrder) {
    const Status status = quoteWithText();
    cell.configure(status);
    showAt(cell, 420);

    // Avatar: the author.
    auto item = cell.contextMenuItem(status, centreOf(cell.avatar()));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::user);
    const auto* user = item->as<ContextMenuItem::User>();
    EXPECT_EQ(user->source, cell.avatar());
    EXPECT_EQ(std::get<User>(user->userType).screenName(), QStringLiteral("anna"));
    EXPECT_EQ(cell.contextMenuSourceView(centreOf(cell.avatar())), cell.avatar());

    // Quoted box: the quoted status.
    item = cell.contextMenuItem(status, centreOf(cell.quoted()));
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::status);
    EXPECT_EQ(item->as<ContextMenuItem::Status>()->status.id(), QStringLiteral("301"));
    EXPECT_EQ(item->as<ContextMenuItem::Status>()->source, cell.quoted());
    EXPECT_EQ(cell.contextMenuSourceView(centreOf(cell.quoted())), cell.quoted());

    // Links of the text.
    const auto mention = pointOnLink(cell.text(), QStringLiteral("user://12/anna"));
    ASSERT_TRUE(mention);
    item = cell.contextMenuItem(status, inCell(cell.text(), *mention));
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::user);
    const auto screenName = std::get<ContextMenuScreenName>(item->as<ContextMenuItem::User>()->userType);
    EXPECT_EQ(screenName.screenName, QStringLiteral("anna"));
    EXPECT_EQ(screenName.id, QStringLiteral("12")) << "the id as the link holds it";
    EXPECT_EQ(item->as<ContextMenuItem::User>()->locationInSource, *mention);
    EXPECT_EQ(item->as<ContextMenuItem::User>()->source, cell.text());

    const auto hashtag = pointOnLink(cell.text(), QStringLiteral("hashtag://news"));
    item = cell.contextMenuItem(status, inCell(cell.text(), *hashtag));
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::hashtag);
    EXPECT_EQ(item->as<ContextMenuItem::Hashtag>()->tag, QStringLiteral("news"));

    const auto url = pointOnLink(cell.text(), QStringLiteral("https://example.org/story"));
    item = cell.contextMenuItem(status, inCell(cell.text(), *url));
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::url);
    EXPECT_EQ(item->as<ContextMenuItem::Url>()->url, QUrl(QStringLiteral("https://example.org/story")));
    EXPECT_EQ(cell.contextMenuSourceView(inCell(cell.text(), *url)), cell.text());

    // Plain text and empty space: the status itself from the content view, and no source view.
    for (const QPoint point :
         {inCell(cell.text(), *pointOffLinks(cell.text())), QPoint(cell.width() - 3, cell.height() - 3)}) {
        item = cell.contextMenuItem(status, point);
        ASSERT_EQ(item->kind(), ContextMenuItem::Kind::status);
        EXPECT_EQ(item->as<ContextMenuItem::Status>()->status.id(), QStringLiteral("300"));
        EXPECT_EQ(item->as<ContextMenuItem::Status>()->source, cell.contentView());
        EXPECT_EQ(cell.contextMenuSourceView(point), nullptr);
    }
}

TEST_F(MenuTest, RetweetsAnswerWithTheRetweetedStatusesAuthorQuoteAndMedia) {
    Status inner = withMedia({MediaEntity::Type::photo, MediaEntity::Type::photo, MediaEntity::Type::photo});
    inner.setUser(makeUser(QStringLiteral("5"), QStringLiteral("inner_author")));
    Status outer = makeStatus(QStringLiteral("RT"), QStringLiteral("401"));
    outer.setUser(makeUser(QStringLiteral("6"), QStringLiteral("retweeter")));
    outer.setRetweetedStatus(inner);
    cell.configure(outer);
    showAt(cell, 420);

    auto item = cell.contextMenuItem(outer, centreOf(cell.avatar()));
    EXPECT_EQ(std::get<User>(item->as<ContextMenuItem::User>()->userType).screenName(), QStringLiteral("inner_author"));

    const QPoint second = inCell(cell.mediaView(), cell.mediaView()->tileFrame(1).center().toPoint());
    item = cell.contextMenuItem(outer, second);
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::imageEntity);
    const auto* image = item->as<ContextMenuItem::ImageEntity>();
    EXPECT_EQ(image->index, 1);
    ASSERT_EQ(image->entities.size(), 3);
    EXPECT_EQ(image->entities[2].id(), QStringLiteral("m2"));
    EXPECT_EQ(image->tile, cell.mediaView()->views()[1]);
    EXPECT_FALSE(image->image) << "no picture loaded yet";
    EXPECT_EQ(cell.contextMenuSourceView(second), cell.mediaView()->views()[1]);

    // The fallback is the status as passed in, not the retweeted one.
    item = cell.contextMenuItem(outer, QPoint(cell.width() - 3, cell.height() - 3));
    EXPECT_EQ(item->as<ContextMenuItem::Status>()->status.id(), QStringLiteral("401"));
}

TEST_F(MenuTest, VideoAndOutsideVideoTiles) {
    const Status video = withMedia({MediaEntity::Type::animatedGif});
    cell.configure(video);
    showAt(cell, 420);
    const QPoint onTile = inCell(cell.mediaView(), cell.mediaView()->tileFrame(0).center().toPoint());
    auto item = cell.contextMenuItem(video, onTile);
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::videoEntity);
    EXPECT_EQ(item->as<ContextMenuItem::VideoEntity>()->entity.id(), QStringLiteral("m0"));

    const Status link = withMedia({MediaEntity::Type::youtube});
    cell.configure(link);
    showAt(cell, 420);
    item = cell.contextMenuItem(link, onTile);
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::url);
    const auto* url = item->as<ContextMenuItem::Url>();
    EXPECT_EQ(url->url, QUrl(QStringLiteral("https://video.example/watch?v=1")));
    EXPECT_EQ(url->locationInSource, QPoint(url->source->width() / 2, url->source->height() / 2));
}

TEST_F(MenuTest, StaleViewsOfAnEarlierStatusNameNothing) {
    // A box showing a quote, asked about a status without one, goes on to the later tests.
    const Status quoting = quoteWithText();
    cell.configure(quoting);
    showAt(cell, 420);
    const QPoint onQuote = centreOf(cell.quoted());
    const Status other = makeStatus(QStringLiteral("no quote here"), QStringLiteral("500"));
    auto item = cell.contextMenuItem(other, onQuote);
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::status);
    EXPECT_EQ(item->as<ContextMenuItem::Status>()->status.id(), QStringLiteral("500"));
    EXPECT_EQ(cell.contextMenuSourceView(onQuote), cell.quoted()) << "the source view only looks at the views";

    // A strip hidden after showing media still holds its tiles but is not hit.
    const Status media = withMedia({MediaEntity::Type::photo});
    cell.configure(media);
    showAt(cell, 420);
    const QPoint onTile = inCell(cell.mediaView(), cell.mediaView()->tileFrame(0).center().toPoint());
    cell.configure(other);
    item = cell.contextMenuItem(other, onTile);
    EXPECT_EQ(item->kind(), ContextMenuItem::Kind::status);
    EXPECT_EQ(cell.contextMenuSourceView(onTile), nullptr);
}

TEST(MenuLinks, MentionAndHashtagLinksNeedTheirParts) {
    setLayout(0);
    struct Case {
        QString link;
        ContextMenuItem::Kind kind;
        QString detail;
    };
    const Case cases[] = {
        {QStringLiteral("user://12/anna"), ContextMenuItem::Kind::user, QStringLiteral("anna/12")},
        {QStringLiteral("user://4294967296123/Ben_X"), ContextMenuItem::Kind::user,
         QStringLiteral("Ben_X/4294967296123")},
        {QStringLiteral("user://12"), ContextMenuItem::Kind::status, QString()},
        {QStringLiteral("user:///anna"), ContextMenuItem::Kind::status, QString()},
        {QStringLiteral("hashtag://News"), ContextMenuItem::Kind::hashtag, QStringLiteral("News")},
        {QString::fromUtf8("hashtag://日本"), ContextMenuItem::Kind::hashtag, QString::fromUtf8("日本")},
        {QStringLiteral("hashtag://"), ContextMenuItem::Kind::status, QString()},
        {QStringLiteral("ftp://files.example/a"), ContextMenuItem::Kind::url, QStringLiteral("ftp://files.example/a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const QString text = QStringLiteral("link here and more words");
        Status status = makeStatus(text, QStringLiteral("9"));
        addUrl(status, 0, 4, c.link);
        StatusTableViewCell cell;
        cell.configure(status);
        showAt(cell, 420);
        const auto point = pointOnLink(cell.text(), c.link);
        ASSERT_TRUE(point);
        const auto item = cell.contextMenuItem(status, cell.text()->mapTo(&cell, *point));
        ASSERT_EQ(item->kind(), c.kind);
        if (const auto* user = item->as<ContextMenuItem::User>()) {
            const auto name = std::get<ContextMenuScreenName>(user->userType);
            EXPECT_EQ(name.screenName + QLatin1Char('/') + name.id, c.detail);
        } else if (const auto* tag = item->as<ContextMenuItem::Hashtag>()) {
            EXPECT_EQ(tag->tag, c.detail) << "the tag keeps its case and script";
        } else if (const auto* url = item->as<ContextMenuItem::Url>()) {
            EXPECT_EQ(url->url.toString(), c.detail);
        }
    }
}
