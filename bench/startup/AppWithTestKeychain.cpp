// The application as `startup_bench` starts it: the program itself, with the tests' keychain in
// place of the Secret Service (NUVRA_KEYCHAIN_BACKEND=memory, kept between processes in the file
// NUVRA_KEYCHAIN_FILE names), so the prepared account's tokens are there at every start.
#include "platform/HeapMemory.h"
#include "shell/ShellApplication.h"
#include "support/keychain/TestKeychain.h"

int main(int argc, char** argv) {
    nuvra::platform::keepHeapTopsSmall();
    nuvra::testkeychain::useKeychainFromEnvironment();
    return nuvra::shell::runApplication(argc, argv);
}
