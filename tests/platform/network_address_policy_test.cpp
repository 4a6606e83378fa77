#include "platform/NetworkAddressPolicy.h"

#include <QUrl>

#include <gtest/gtest.h>

using nuvra::platform::isAllowedNetworkAddress;
using nuvra::platform::isAllowedRedirect;

// One rule for every hop of every fetch: https anywhere; plain http only to this machine, and only
// from plain http on that same host. https never goes on over plain http.
TEST(NetworkAddressPolicy, ARedirectGoesToHttpsOrStaysOnThePlainHttpHostItCameFrom) {
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8080/a.mp4", "http://127.0.0.1:9090/b.mp4", true},
        {"http://127.0.0.1/a.mp4", "https://video.example/b.mp4", true},
        {"https://video.example/a.mp4", "https://cdn.example/b.mp4", true},
        {"http://127.0.0.1/a.mp4", "http://192.0.2.2:47831/local.mp4", false},
        {"http://127.0.0.1/a.mp4", "http://localhost/b.mp4", false},
        {"https://video.example/a.mp4", "http://video.example/b.mp4", false},
        {"https://localhost/a.mp4", "http://localhost/b.mp4", false},
        {"http://127.0.0.1/a.mp4", "file:///etc/passwd", false},
        {"http://127.0.0.1/a.mp4", "file://localhost/tmp/local.mp4", false},
        {"http://127.0.0.1/a.mp4", "udp://0.0.0.0:39556", false},
        {"http://127.0.0.1/a.mp4", "rtsp://127.0.0.1/stream", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAllowedRedirect(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))), c.allowed)
            << c.from << " -> " << c.to;
        if (c.allowed) {
            EXPECT_TRUE(isAllowedNetworkAddress(QUrl(QString::fromLatin1(c.to))));
        }
    }
}
