#include "kit/ImageLoader.h"
#include "kit/Motion.h"
#include "media/GalleryViewController.h"
#include "media/ImageViewController.h"
#include "media/InstagramImageLoader.h"
#include "model/LinkMedia.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QJsonObject>

using namespace nuvra;
using media::InstagramImageLoader;

namespace {

class PhotoService : public ServiceSuite {
protected:
    void SetUp() override {
        ServiceSuite::SetUp();
        kit::setReducedMotionOverride(true);
        loader_ = std::make_shared<InstagramImageLoader>(service->baseUrl().resolved(QUrl(QStringLiteral("p/"))));
        kit::ImageLoader::shared().registerLoader(media::photoServiceLoaderName, loader_);
        kit::ImageLoader::shared().clearMemoryCache();
    }
    void TearDown() override { kit::setReducedMotionOverride(std::nullopt); }

    struct Result {
        QByteArray data;
        QString error;
        int calls = 0;
    };
    Result fetch(InstagramImageLoader& loader, const QUrl& url) {
        Result result;
        loader.fetch(url, [&](const QByteArray& data, const QString& error) {
            result.data = data;
            result.error = error;
            ++result.calls;
        });
        EXPECT_EQ(result.calls, 0) << "never inside the call";
        waitFor([&] { return result.calls > 0; }, 20000);
        waitForQueuedWork(); // nothing more must arrive: a second answer would be queued with the first
        return result;
    }
    int postPageRequests(const QString& shortcode) {
        int count = 0;
        for (const QJsonValue& entry : service->requests())
            count +=
                entry.toObject().value(QStringLiteral("path")).toString() == QStringLiteral("/p/%1/").arg(shortcode);
        return count;
    }

    std::shared_ptr<InstagramImageLoader> loader_;
};

TEST_F(PhotoService, APostsPictureShowsInThePagerAndFailuresAreNeverRemembered) {
    model::MediaEntity post = model::MediaEntity::make();
    post.setType(model::MediaEntity::Type::instagram);
    post.setMediaUrl(QStringLiteral("instagram://Bx7abc"));
    media::GalleryViewController pager(QList<model::MediaEntity>{post}, 0);
    pager.resize(600, 600);
    pager.show();
    ASSERT_TRUE(waitFor([&] { return pager.currentPage() && !pager.currentPage()->isLoading(); }, 20000));
    EXPECT_FALSE(pager.currentPage()->hasError());
    EXPECT_EQ(pager.currentPage()->image().size(), QSize(1080, 1080)) << "the post's display picture";

    // A sign-in page in place of the JSON fails, and the next load asks again.
    struct Case {
        const char* url;
        QString error;
    };
    const Case cases[] = {
        {"instagram://login", InstagramImageLoader::errorText(InstagramImageLoader::Error::invalidResponse)},
        {"instagram://missing", InstagramImageLoader::errorText(InstagramImageLoader::Error::invalidResponse)},
        // The page names a picture on a plain-HTTP host elsewhere: refused unsent.
        {"instagram://elsewhere", InstagramImageLoader::errorText(InstagramImageLoader::Error::invalidResponse)},
        {"instagram://", InstagramImageLoader::errorText(InstagramImageLoader::Error::invalidUrl)},
        {"", InstagramImageLoader::errorText(InstagramImageLoader::Error::emptyUrl)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Result result = fetch(*loader_, QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.data.isEmpty());
    }
    service->clearRequests();
    for (int i = 0; i < 2; ++i) {
        media::ImageViewController page(QUrl(QStringLiteral("instagram://login")));
        page.resize(300, 300);
        page.show();
        ASSERT_TRUE(waitFor([&] { return !page.isLoading(); }, 20000));
        EXPECT_TRUE(page.hasError()) << "no spinner turns for ever";
    }
    EXPECT_EQ(postPageRequests(QStringLiteral("login")), 2) << "a failure is tried again";

    // A post base that is not a web address fetches nothing.
    InstagramImageLoader ftp(QUrl(QStringLiteral("ftp://photos.example/p/")));
    EXPECT_EQ(fetch(ftp, QUrl(QStringLiteral("instagram://abc"))).error,
              InstagramImageLoader::errorText(InstagramImageLoader::Error::invalidUrl));

    // Cancelled before the lookup starts: no answer at all.
    int calls = 0;
    std::function<void()> cancel =
        loader_->fetch(QUrl(QStringLiteral("instagram://abc")), [&](const QByteArray&, const QString&) { ++calls; });
    cancel();
    // Nothing must arrive: the same fetch asked after it is answered, and the cancelled one, asked
    // first, would have been by then.
    EXPECT_EQ(fetch(*loader_, QUrl(QStringLiteral("instagram://abc"))).calls, 1);
    EXPECT_EQ(calls, 0);
}

// The photo service's short codes tell upper from lower case: a link's post is asked for by its
// code as written.
TEST_F(PhotoService, ALinkedPostIsAskedForByItsShortCodeAsWritten) {
    const auto link =
        model::linkMediaFor(QStringLiteral("https://www.instagram.com/p/Bx7abc/"), model::LinkMediaHosts());
    ASSERT_TRUE(link);
    model::MediaEntity post = model::MediaEntity::make();
    post.setType(model::MediaEntity::Type::instagram);
    post.setMediaUrl(link->mediaUrl);
    service->clearRequests();
    media::GalleryViewController pager(QList<model::MediaEntity>{post}, 0);
    pager.resize(600, 600);
    pager.show();
    ASSERT_TRUE(waitFor([&] { return pager.currentPage() && !pager.currentPage()->isLoading(); }, 20000));
    EXPECT_FALSE(pager.currentPage()->hasError());
    EXPECT_EQ(postPageRequests(QStringLiteral("Bx7abc")), 1);
    EXPECT_EQ(postPageRequests(QStringLiteral("bx7abc")), 0);
}

} // namespace
