#include "support/TestsOfOneFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace nuvra::testsupport {

namespace {

// GoogleTest's glob: '*' any run of characters, '?' any one.
bool globMatches(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t starAt = std::string_view::npos;
    size_t nameAtStar = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            nameAtStar = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++nameAtStar;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool anyMatches(std::string_view patterns, std::string_view name) {
    while (true) {
        const size_t end = patterns.find(':');
        if (globMatches(patterns.substr(0, end), name))
            return true;
        if (end == std::string_view::npos)
            return false;
        patterns.remove_prefix(end + 1);
    }
}

// The filter's syntax: positive patterns, then after '-' the negative ones, each list ':'-separated.
bool filterMatches(std::string_view filter, std::string_view name) {
    const size_t dash = filter.find('-');
    const std::string_view positive = filter.substr(0, dash);
    if (!anyMatches(positive.empty() ? std::string_view("*") : positive, name))
        return false;
    return dash == std::string_view::npos || !anyMatches(filter.substr(dash + 1), name);
}

bool isFile(const char* path, std::string_view fileName) {
    const std::string_view file(path ? path : "");
    return file.size() >= fileName.size() && file.substr(file.size() - fileName.size()) == fileName &&
           (file.size() == fileName.size() || file[file.size() - fileName.size() - 1] == '/');
}

} // namespace

void keepTestsOfOneFile() {
    const char* fileName = std::getenv("NUVRA_TEST_FILE");
    if (!fileName || !*fileName)
        return;
    const std::string filter = GTEST_FLAG_GET(filter);
    std::string kept;
    const testing::UnitTest& unitTest = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unitTest.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unitTest.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            const std::string name = std::string(test.test_suite_name()) + "." + test.name();
            if (isFile(test.file(), fileName) && filterMatches(filter, name))
                kept += (kept.empty() ? "" : ":") + name;
        }
    }
    // A filter that lets nothing through runs nothing, as the file's own program would.
    GTEST_FLAG_SET(filter, kept.empty() ? std::string("-*") : kept);
}

} // namespace nuvra::testsupport
