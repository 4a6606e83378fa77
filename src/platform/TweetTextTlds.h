#pragma once

#include <QStringView>

namespace nuvra::platform {

// The top-level domains (those of the public suffix list), looked up in a hash set.
class TweetTextTlds {
public:
    // Whether name (any letter case) is a known top-level domain.
    static bool contains(QStringView name);
    // Length in UTF-16 units of the longest known top-level domain.
    static qsizetype longestLength();
};

} // namespace nuvra::platform
