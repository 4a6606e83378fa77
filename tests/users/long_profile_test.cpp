// A long profile read to its end and back: what the rows left behind hold is given back while the
// screen stays open, and the rows scrolled back to are rebuilt as they were.
#include "UsersFixture.h"

#include "kit/ImageLoader.h"
#include "status/MediaImageRequest.h"
#include "status/StatusMediaView.h"
#include "status/StatusTableViewCell.h"
#include "users/UserTweetsView.h"

#include <QFile>
#include <QJsonDocument>
#include <QScrollBar>

using namespace userstest;
using users::UserTweetsView;

namespace {

const QString kNewsBot = QStringLiteral("1000000006");
// The profile's own statuses above the sample's, each with a picture of its own.
constexpr int kLongStatuses = 300;
constexpr QSize kPictureSize(400, 300);
constexpr qint64 kPictureBytes = qint64(kPictureSize.width()) * kPictureSize.height() * 4;

// The sample data with the news account's timeline grown by kLongStatuses statuses, newest first,
// numbered above every other status: a sample status with a picture, made the account's own, its
// picture a new one (the service draws any "photo-…-WxH.jpg").
QString writeLongProfileData(const QString& path) {
    QFile sample(ServiceProcess::sampleDataPath());
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    QJsonObject data = QJsonDocument::fromJson(sample.readAll()).object();
    QJsonArray tweets = data.value(QStringLiteral("tweets")).toArray();
    QJsonObject withPicture;
    for (const QJsonValue& tweet : std::as_const(tweets))
        if (withPicture.isEmpty() && tweet[QLatin1String("extended_entities")][QLatin1String("media")].isArray() &&
            !tweet.toObject().contains(QStringLiteral("quoted_status_id_str")))
            withPicture = tweet.toObject();
    for (int i = 0; i < kLongStatuses; ++i) {
        QJsonObject tweet = withPicture;
        tweet[QStringLiteral("id_str")] = QString::number(1'740'000'000'000'000'000LL + i);
        tweet[QStringLiteral("user_id_str")] = kNewsBot;
        for (const char* key : {"in_reply_to_screen_name", "in_reply_to_status_id_str", "in_reply_to_user_id_str"})
            tweet.remove(QLatin1String(key));
        QJsonObject medium = tweet[QLatin1String("extended_entities")][QLatin1String("media")][0].toObject();
        const QString url = QStringLiteral("{{base}}/media/photo-long-%1-%2x%3.jpg")
                                .arg(i)
                                .arg(kPictureSize.width())
                                .arg(kPictureSize.height());
        medium[QStringLiteral("media_url")] = url;
        medium[QStringLiteral("media_url_https")] = url;
        medium[QStringLiteral("id_str")] = QString::number(1'750'000'000'000'000'000LL + i);
        const QJsonObject media{{QStringLiteral("media"), QJsonArray{medium}}};
        tweet[QStringLiteral("extended_entities")] = media;
        QJsonObject entities = tweet[QLatin1String("entities")].toObject();
        entities[QStringLiteral("media")] = QJsonArray{medium};
        tweet[QStringLiteral("entities")] = entities;
        tweets.append(tweet);
    }
    data[QStringLiteral("tweets")] = tweets;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(data).toJson(QJsonDocument::Compact)) <= 0)
        return {};
    return path;
}

model::User newsBot() {
    model::User user = model::User::make();
    user.setId(kNewsBot);
    user.setScreenName(QStringLiteral("news_bot"));
    return user;
}

bool isLongProfilePicture(const QUrl& url) {
    return url.path().startsWith(QLatin1String("/media/photo-long-"));
}

class LongProfileTest : public UsersTest {
protected:
    static void SetUpTestSuite() {
        static QTemporaryDir folder;
        service = startServiceForClient(writeLongProfileData(folder.filePath(QStringLiteral("long-profile.json"))));
    }

    // Every row in the viewport has its cell, shown, with the picture of its status once it came.
    static bool rowsShownWithTheirPictures(const kit::TableView& table) {
        const QList<kit::IndexPath> rows = table.indexPathsForVisibleRows();
        if (rows.isEmpty())
            return false;
        for (const kit::IndexPath& row : rows) {
            const auto* cell = qobject_cast<const status::StatusTableViewCell*>(table.cellForRow(row));
            if (!cell || !cell->isVisible())
                return false;
            const status::StatusMediaView* media = cell->mediaStripView(); // made for the first medium
            for (const status::EntityImageView* tile : media ? media->views() : decltype(media->views()){})
                if (tile && isLongProfilePicture(tile->imageUrl()) && tile->pixmap().isNull())
                    return false;
        }
        return true;
    }

    // How many of the profile's own pictures the image loader has in memory.
    static int picturesInMemory(const std::vector<model::Status>& statuses) {
        int count = 0;
        for (const model::Status& status : statuses) {
            for (const model::MediaEntity& entity : status.mediaEntities()) {
                std::optional<kit::ImageRequest> request = status::imageRequestFor(entity);
                if (!request || !isLongProfilePicture(QUrl(entity.mediaUrl())))
                    continue;
                request->url = QUrl(entity.mediaUrl());
                count += kit::ImageLoader::shared().cachedResult(*request) ? 1 : 0;
            }
        }
        return count;
    }

    // The row at the viewport's top: its status id and where its top lies.
    struct Place {
        int scroll = 0;
        QString topRow;
        int topRowY = 0;
    };
    static Place placeOf(const kit::TableView& table) {
        const std::optional<kit::IndexPath> top = table.indexPathAt(QPoint(1, 0));
        return {table.contentOffset(), top ? table.identifierForRow(*top) : QString(),
                top ? table.rectForRow(*top).top() : 0};
    }
};

TEST_F(LongProfileTest, RowsReadPastGiveBackTheirPicturesAndScrollingBackRebuildsThemInPlace) {
    auto view = std::make_unique<UserTweetsView>(account_, newsBot());
    shown(view.get());
    const users::UserTweetsLoader& loader = *view->loader();
    kit::TableView* table = view->tweetsTab()->tableView();
    QScrollBar* bar = table->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return loader.firstLoadComplete() && rowsShownWithTheirPictures(*table); }));

    // The reader picks the second row, then reads down a page at a time, each page with its pictures.
    const QRect second = table->rectForRow({0, 1});
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(table->selectedRow(), (kit::IndexPath{0, 1}));
    std::vector<Place> readPast;
    for (int page = 0; loader.hasMore() || loader.isLoading() || bar->value() < bar->maximum(); ++page) {
        ASSERT_LT(page, 1000) << "the profile's end never came";
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // A page of statuses asked for on the way comes before the reader reads on.
        ASSERT_TRUE(waitFor([&] { return !loader.isLoading() && rowsShownWithTheirPictures(*table); }))
            << "page " << page;
        if (page % 10 == 5)
            readPast.push_back(placeOf(*table));
    }
    ASSERT_GE(loader.statuses().size(), size_t(kLongStatuses));
    ASSERT_GE(readPast.size(), 5u);

    // At the end the cells are those of the rows in sight and about them, and the pictures in memory
    // are theirs and what the loader keeps of the pictures no view holds: not every picture read.
    const int liveCells = int(table->viewport()->findChildren<status::StatusTableViewCell*>().size());
    EXPECT_LE(liveCells, 24);
    const qint64 unheldBudget = kit::ImageLoader::Options().unheldMemoryBytes;
    const int pictures = picturesInMemory(loader.statuses());
    EXPECT_LE(pictures, liveCells + int(unheldBudget / kPictureBytes) + 1)
        << "of " << kLongStatuses << " pictures read, with " << liveCells << " cells";
    EXPECT_LE(pictures, kLongStatuses / 4) << "a few screens' pictures, not the profile's";
    EXPECT_LE(kit::ImageLoader::shared().memoryUsage().unheldBytes, unheldBudget);

    // Scrolled back, each place shows the rows it showed, where it showed them, with their pictures.
    for (auto place = readPast.rbegin(); place != readPast.rend(); ++place) {
        bar->setValue(place->scroll);
        ASSERT_TRUE(waitFor([&] { return rowsShownWithTheirPictures(*table); })) << place->scroll;
        const Place now = placeOf(*table);
        EXPECT_EQ(now.scroll, place->scroll);
        EXPECT_EQ(now.topRow, place->topRow);
        EXPECT_EQ(now.topRowY, place->topRowY);
        for (const kit::IndexPath& row : table->indexPathsForVisibleRows()) {
            const auto* cell = qobject_cast<const status::StatusTableViewCell*>(table->cellForRow(row));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->id().value_or(QString()), view->tweetsTab()->controller()->statusAt(row.row).id())
                << "row " << row.row;
        }
    }
    bar->setValue(0);
    ASSERT_TRUE(waitFor([&] { return rowsShownWithTheirPictures(*table); }));
    EXPECT_EQ(table->selectedRow(), (kit::IndexPath{0, 1})) << "the row the reader picked stays picked";
    ASSERT_TRUE(table->cellForRow({0, 1}));
    EXPECT_TRUE(table->cellForRow({0, 1})->isSelected());
}

} // namespace
