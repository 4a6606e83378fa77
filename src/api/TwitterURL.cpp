/*
 * Maps each base to its address in the settings. The switch has no default, so compilers can warn
 * about an unhandled enumerator; a value outside the enumeration gets the api base.
 */
#include "api/TwitterURL.h"

#include "api/ApiSettings.h"

namespace nuvra::api {

QUrl baseAddress(TwitterURL base, const ApiSettings& settings) {
    switch (base) {
    case TwitterURL::api: return settings.apiBase;
    case TwitterURL::upload: return settings.uploadBase;
    case TwitterURL::stream: return settings.streamBase;
    case TwitterURL::userStream: return settings.userStreamBase;
    case TwitterURL::siteStream: return settings.siteStreamBase;
    case TwitterURL::oauth: return settings.oauthBase;
    case TwitterURL::tweetmarker: return settings.tweetmarkerBase;
    }
    return settings.apiBase;
}

} // namespace nuvra::api
