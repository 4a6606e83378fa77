#pragma once

#include <functional>

// Thread discipline helpers: where a function must run on the main (GUI) thread, say so with
// assertMainThread(); to hand work to the main thread, use one of the hops below.
namespace nuvra::platform {

// True on the thread that runs the application's event loop (or, before there is an
// application, on the thread that loaded the program).
bool isMainThread();

// Stops a debug build when called off the main thread; logs a warning in a release build.
void assertMainThread(const char* where = nullptr);

// Queues fn on the main thread's event loop and returns at once, even on the main thread.
void runOnMain(std::function<void()> fn);

// Runs fn right away when already on the main thread, else queues it there.
void runOnMainNowOrLater(std::function<void()> fn);

} // namespace nuvra::platform
