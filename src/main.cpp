#include "shell/ShellApplication.h"
#include "platform/HugePageHeap.h"

int main(int argc, char** argv) {
    nuvra::platform::useHugePagesForHeap();
    return nuvra::shell::runApplication(argc, argv);
}
