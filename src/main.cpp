/*
 * Runs two platform setup calls before the application, whose return value becomes the exit code.
 */
#include "platform/CrashDumps.h"
#include "platform/HeapMemory.h"
#include "shell/ShellApplication.h"

int main(int argc, char** argv) {
    nuvra::platform::keepSecretsOutOfCrashDumps();
    nuvra::platform::keepHeapTopsSmall();
    return nuvra::shell::runApplication(argc, argv);
}
