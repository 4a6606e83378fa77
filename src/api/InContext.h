#pragma once

#include "platform/Guarded.h"
#include "platform/MainThread.h"

#include <QObject>

#include <utility>

namespace nuvra::api {

// A closure of a client call tied to `context`, an object of the main thread, the way a connection
// with a context is: it runs on the main thread, and not at all once the context is gone (a
// platform::guarded closure handed to the main thread). A screen passes its success and failure
// through it and captures `this` without a guard of its own:
//
//     client->fetchVerifiedAccount(options, api::inContext(this, [this](const JSON& user, const HTTPResponse&) {
//         show(user);
//     }), api::inContext(this, [this](const RequestError& error) { fail(error); }));
template <typename Closure>
auto inContext(QObject* context, Closure closure) {
    return [closure = platform::guarded(context, std::move(closure))](const auto&... arguments) {
        platform::runOnMainNowOrLater([closure, ... arguments = arguments]() mutable { closure(arguments...); });
    };
}

} // namespace nuvra::api
