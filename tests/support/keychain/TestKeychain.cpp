#include "support/keychain/TestKeychain.h"

#include "platform/Keychain.h"
#include "platform/MemoryKeychainBackend.h"
#include "support/keychain/FileKeychainBackend.h"

namespace nuvra::testkeychain {

bool useKeychainFromEnvironment() {
    if (qEnvironmentVariable("NUVRA_KEYCHAIN_BACKEND") != QLatin1String("memory"))
        return false;
    const QString file = qEnvironmentVariable("NUVRA_KEYCHAIN_FILE");
    if (file.isEmpty())
        platform::Keychain::shared().setBackend(std::make_shared<platform::MemoryKeychainBackend>());
    else
        platform::Keychain::shared().setBackend(std::make_shared<FileKeychainBackend>(file));
    return true;
}

} // namespace nuvra::testkeychain
