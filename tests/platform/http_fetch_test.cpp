// The fetch over HTTP exchanges against a media host on this machine that misbehaves: redirects
// whose bodies never end, and bodies that never end.
#include "platform/HttpFetch.h"
#include "support/EventLoopWaits.h"
#include "support/MisbehavingMediaHost.h"

#include <gtest/gtest.h>

using namespace nuvra::platform;

namespace {

constexpr qint64 kMB = 1024 * 1024;

struct Fetched {
    HttpFetch::Failure failure = HttpFetch::Failure::none;
    int status = 0;
    QByteArray body;
    qint64 received = 0; // by the receiver, when there is one
};

Fetched fetch(const QUrl& url, HttpFetch::Options options, std::function<bool(qint64 received)> receiver = {}) {
    HttpFetch made(url, options);
    Fetched fetched;
    if (receiver)
        made.setBodyReceiver([&](QByteArrayView bytes) {
            fetched.received += bytes.size();
            return receiver(fetched.received);
        });
    bool done = false;
    made.start([&] { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; }, 20000));
    fetched.failure = made.failure();
    fetched.status = made.statusCode();
    fetched.body = made.takeBody();
    return fetched;
}

} // namespace

// A redirect is followed as soon as its head has come, its body never read however long it runs;
// one the address policy refuses is not asked at all.
TEST(HttpFetch, FollowsARedirectAtItsHeadAndRefusesWhatThePolicyRefuses) {
    MisbehavingMediaHost host;
    ASSERT_TRUE(host.isListening());
    MisbehavingMediaHost::Answer moved = MisbehavingMediaHost::endless(-1, 302);
    moved.location = host.url(QStringLiteral("/final.png")).toString();
    host.serve(QStringLiteral("/moved.png"), moved);
    host.serve(QStringLiteral("/final.png"), MisbehavingMediaHost::bytes("the picture"));
    MisbehavingMediaHost::Answer away = MisbehavingMediaHost::redirect(QStringLiteral("file:///etc/passwd"));
    host.serve(QStringLiteral("/away.png"), away);

    const Fetched followed = fetch(host.url(QStringLiteral("/moved.png")), {});
    EXPECT_EQ(followed.failure, HttpFetch::Failure::none);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "the picture");
    EXPECT_TRUE(waitFor([&] { return host.closedWhileSending == 1; })) << "the redirect's connection is open";
    EXPECT_LT(host.bytesSent, 16 * kMB);

    EXPECT_EQ(fetch(host.url(QStringLiteral("/away.png")), {}).failure, HttpFetch::Failure::refusedRedirect);
    EXPECT_EQ(fetch(QUrl(QStringLiteral("http://192.0.2.1/x.png")), {}).failure, HttpFetch::Failure::refusedAddress);
    EXPECT_EQ(host.requests,
              (QStringList{QStringLiteral("/moved.png"), QStringLiteral("/final.png"), QStringLiteral("/away.png")}));
}

// A success's body goes to the receiver as it comes and is not kept: it ends at its bound, or when
// the receiver has had enough; either way the connection is closed.
TEST(HttpFetch, HandsASuccessBodyToItsReceiverWithinItsBound) {
    MisbehavingMediaHost host;
    ASSERT_TRUE(host.isListening());
    host.serve(QStringLiteral("/endless.mp4"), MisbehavingMediaHost::endless());
    HttpFetch::Options options;
    options.bounds.maxBodyBytes = 4 * kMB;

    const Fetched bounded = fetch(host.url(QStringLiteral("/endless.mp4")), options, [](qint64) { return true; });
    EXPECT_EQ(bounded.failure, HttpFetch::Failure::tooLarge);
    EXPECT_LE(bounded.received, 4 * kMB);
    EXPECT_TRUE(bounded.body.isEmpty());

    const Fetched enough =
        fetch(host.url(QStringLiteral("/endless.mp4")), options, [](qint64 received) { return received < kMB; });
    EXPECT_EQ(enough.failure, HttpFetch::Failure::cancelled);
    EXPECT_GE(enough.received, kMB);
    EXPECT_LT(enough.received, 2 * kMB);
    EXPECT_TRUE(waitFor([&] { return host.closedWhileSending == 2; })) << "a connection is still open";
}
