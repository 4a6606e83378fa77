#pragma once

namespace nuvra::testkeychain {

// Puts the keychain the environment asks for in place of the shared keychain's Secret Service:
// NUVRA_KEYCHAIN_BACKEND=memory keeps secrets in memory, and with NUVRA_KEYCHAIN_FILE also in that
// file (FileKeychainBackend). Call before anything uses the shared keychain. Whether it did.
bool useKeychainFromEnvironment();

} // namespace nuvra::testkeychain
