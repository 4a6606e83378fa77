/*
 * Gathers failed assertions as googletest reports them and writes them to stderr together when the
 * test program ends. Registration has to come before the tests run, since earlier failures are not
 * collected.
 */
#include "support/FailuresAtTheEnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace nuvra::testsupport {

namespace {

class FailuresAtTheEnd : public testing::EmptyTestEventListener {
public:
    // A result without a file name is listed under "?".
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.failed())
            failures_.push_back(std::string(result.file_name() ? result.file_name() : "?") + ":" +
                                std::to_string(result.line_number()) + ": " + result.summary());
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        // A run without failures prints nothing extra.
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

void repeatFailuresAtTheEnd() {
    // The listener list takes ownership of the object.
    testing::UnitTest::GetInstance()->listeners().Append(new FailuresAtTheEnd);
}

} // namespace nuvra::testsupport
