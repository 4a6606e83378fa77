/*
 * Checks that a capture records messages from any thread with their category and level, that
 * nested captures keep separate lists, and that a formatted line ends with level, category and
 * text.
 */
#include "platform/LogCategories.h"
#include "platform/LogSink.h"

#include <gtest/gtest.h>

#include <thread>

using namespace nuvra::platform;

TEST(LogSink, CaptureSeesEveryThreadsMessagesWithTheirCategories) {
    QLoggingCategory::setFilterRules(QStringLiteral("nuvra.*.debug=true"));
    LogCapture outer;
    {
        LogCapture inner;
        qCDebug(lcApi) << "request sent";
        // Joining before the records are read fixes the order: the request is entry 0, this
        // warning entry 1.
        std::thread([] { qCWarning(lcModel) << "write failed"; }).join();
        const auto records = inner.records();
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[0].category, QStringLiteral("nuvra.api"));
        EXPECT_EQ(records[0].type, QtDebugMsg);
        EXPECT_EQ(records[1].category, QStringLiteral("nuvra.model"));
        EXPECT_EQ(records[1].type, QtWarningMsg);
        EXPECT_TRUE(inner.contains(QStringLiteral("write failed")));
    }
    // Logged once the inner capture is gone; with the two from the block it makes the outer's
    // three.
    qCInfo(lcTimelines) << "after the inner capture";
    EXPECT_EQ(outer.records().size(), 3); // nested captures both record
    EXPECT_TRUE(outer.contains(QStringLiteral("after the inner capture")));
    EXPECT_FALSE(outer.contains(QStringLiteral("never logged")));
}

TEST(LogSink, LinesNameTheLevelAndCategory) {
    QMessageLogContext context(__FILE__, __LINE__, Q_FUNC_INFO, "nuvra.media");
    const QString line = LogSink::format(QtWarningMsg, context, QStringLiteral("decode failed"));
    EXPECT_TRUE(line.endsWith(QStringLiteral(" warning nuvra.media: decode failed"))) << line.toStdString();
}
