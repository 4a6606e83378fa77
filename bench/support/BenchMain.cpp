#include "platform/HeapMemory.h"
#include "platform/SystemProxyCache.h"
#include "platform/ThreadPools.h"
#include "platform/TlsWarmUp.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Benchmarks run with a QApplication on the offscreen platform, so widget and event-loop
// benchmarks measure the same code the application runs.
int main(int argc, char** argv) {
    // The heap as the application's: its figures (memory above all) are those of the same heap.
    nuvra::platform::keepHeapTopsSmall();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the application starts: requests take their proxies from the cache of the system's
    // answers, and the first secure request (a column's load of older statuses, in the scrolling
    // benches) finds the TLS backend loaded.
    nuvra::platform::SystemProxyCache::installForApplication();
    nuvra::platform::warmUpTls();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As the application ends: work still running on the pools (a page being mapped, slow under
    // valgrind) would otherwise outlive the statics it uses.
    nuvra::platform::finishPoolWork();
    return 0;
}
