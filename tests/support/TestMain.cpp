#include "platform/ThreadPools.h"
#include "support/keychain/TestKeychain.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The failures again, last: a long log (the monkey's, under faults) is often read from its end.
class FailuresAtTheEnd : public testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.failed())
            failures_.push_back(std::string(result.file_name() ? result.file_name() : "?") + ":" +
                                std::to_string(result.line_number()) + ": " + result.summary());
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        if (failures_.empty())
            return;
        std::fprintf(stderr, "\nThe failures of this program, again:\n");
        for (const std::string& failure : failures_)
            std::fprintf(stderr, "%s\n", failure.c_str());
    }

private:
    std::vector<std::string> failures_;
};

} // namespace

// One QApplication per test process, on the offscreen platform unless the caller chose another,
// so UI tests get real widgets and everything else gets an event loop.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Nuvra"));
    QApplication::setApplicationName(QStringLiteral("Nuvra"));
    nuvra::testkeychain::useKeychainFromEnvironment();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FailuresAtTheEnd);
    const int result = RUN_ALL_TESTS();
    nuvra::platform::finishPoolWork();
    return result;
}
