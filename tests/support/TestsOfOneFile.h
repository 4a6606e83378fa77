#pragma once

namespace nuvra::testsupport {

// In a program that holds the tests of several files (a unity build compiles a folder's tests into
// one), runs only those of the file that NUVRA_TEST_FILE names ("store_test.cpp"), of them only the
// ones --gtest_filter lets through. Without NUVRA_TEST_FILE every test runs, as in a program of
// one file. Call after testing::InitGoogleTest.
void keepTestsOfOneFile();

} // namespace nuvra::testsupport
