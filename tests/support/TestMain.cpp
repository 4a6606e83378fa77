#include "platform/ThreadPools.h"
#include "support/FailuresAtTheEnd.h"
#include "support/TestsOfOneFile.h"
#include "support/keychain/TestKeychain.h"

#include <QApplication>
#include <gtest/gtest.h>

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
    nuvra::testsupport::keepTestsOfOneFile();
    nuvra::testsupport::repeatFailuresAtTheEnd();
    const int result = RUN_ALL_TESTS();
    nuvra::platform::finishPoolWork();
    return result;
}
