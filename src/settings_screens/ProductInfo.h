#pragma once

#include <QString>

namespace nuvra::settings_screens {

// The product's own facts the settings screens show: its version and build, the accounts it
// follows on the service, the maker and where feedback goes. Store addresses are empty: this build
// has no store page, so the rate button and the review prompt open nothing.
namespace ProductInfo {
QString shortVersion(); // "0.1.0"
QString buildNumber();  // "1"
QString operatingSystemVersion();
QString feedbackAddress();
QString makerName();
QString makerScreenName();
QString serviceAccountScreenName();
QString storeReviewAddress();
QString developerPageAddress();

// "mailto:<address>?subject=Nuvra%20<version>%20(<build>)%20[<system>%20<system version>]", spaces
// written as %20; empty when a part is missing.
QString feedbackMailLink(const QString& address, const QString& version, const QString& build, const QString& system,
                         const QString& systemVersion);
} // namespace ProductInfo

} // namespace nuvra::settings_screens

// namespace ProductInfo
