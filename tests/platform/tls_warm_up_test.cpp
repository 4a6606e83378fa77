// The TLS backend's load held back: asked for meanwhile, it starts only when let go, and the work
// that waits for it runs after the load, never before.
#include "platform/TlsWarmUp.h"
#include "support/EventLoopWaits.h"

#include <gtest/gtest.h>

using namespace nuvra::platform;

namespace {

TEST(TlsWarmUp, AHeldLoadStartsOnlyWhenLetGoAndItsWaitingWorkRunsAfterIt) {
    Hold hold = holdTlsWarmUp();
    Hold second = holdTlsWarmUp();
    warmUpTls();
    bool ran = false;
    afterTlsWarmUp([&] { ran = true; });
    ASSERT_TRUE(waitForPoolWork()); // a load that did not wait would have run and told its work by now
    EXPECT_FALSE(tlsWarmUpStarted());
    EXPECT_FALSE(tlsWarmedUp());
    EXPECT_FALSE(ran);

    second.release();
    EXPECT_FALSE(tlsWarmUpStarted()) << "another hold still lives";
    hold.release();
    EXPECT_TRUE(tlsWarmUpStarted());
    ASSERT_TRUE(waitFor([&] { return ran; }, 30000));
    EXPECT_TRUE(tlsWarmedUp());

    // Once done, a hold changes nothing: work runs at once.
    const Hold again = holdTlsWarmUp();
    bool later = false;
    afterTlsWarmUp([&] { later = true; });
    EXPECT_TRUE(later);
}

} // namespace
