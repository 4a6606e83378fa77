#pragma once

#include "platform/Hold.h"
#include "platform/QualityOfService.h"

#include <functional>

class QThreadPool;

namespace nuvra::platform {

// The thread pool behind the global queue of each quality of service. User-interactive work
// shares the user-initiated pool. Pools do not grow when a thread blocks, so work here never
// blocks waiting for other work of the same pool.
QThreadPool& threadPool(QualityOfService qos);

// Starts work on the pool of the quality of service, unless the pools are finished: work started
// after that is dropped.
void startPoolWork(QualityOfService qos, std::function<void()> work);

// Holds back the work started at the default class of service or below (exports, refreshes,
// warm-ups, trims), and what startDeferrableWork() is given, while the hold lives; the last hold's
// release starts it all in the order it came. For the launch: until its window's first frame the
// main thread wants every core there is, and on a machine of one core each such job is taken from
// that frame. Work something waits for runs at a higher class and is never held. Main thread only.
Hold holdDeferredPoolWork();

// Runs start now, or at the release while deferred work is held: for low-priority work on a pool
// of its own. start only starts the work: it must not wait for it.
void startDeferrableWork(std::function<void()> start);

// Another pool whose work must end with the pools' (a worker pool of the UI kit: its work uses the
// application's fonts, which go with the application object): finishPoolWork() drops its queued
// work and waits for its running work too. The pool must stay alive until forgetPool() or the end
// of the program.
void finishWithPoolWork(QThreadPool* pool);
void forgetPool(QThreadPool* pool);

// Closes the pools to new work, drops their queued work and waits (bounded) for the running work
// to end. Called as the program leaves its event loop, before static objects go: work still
// running then (a refresh, a decode) would otherwise use statics being destroyed. Closing first
// matters: a completion arriving from a network thread would otherwise start the next step of a
// serial queue after the pools were seen idle.
void finishPoolWork();

} // namespace nuvra::platform
