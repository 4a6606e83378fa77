#include "platform/HeapMemory.h"
#include "shell/ShellApplication.h"

int main(int argc, char** argv) {
    nuvra::platform::keepHeapTopsSmall();
    // About what the main thread allocates until the launch window's first frame.
    nuvra::platform::warmHeapForLaunch(12 * 1024 * 1024);
    return nuvra::shell::runApplication(argc, argv);
}
