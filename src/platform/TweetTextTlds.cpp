/*
 * Looks names up in a hash set that is filled from the space-separated list on first use and then
 * only read. Its entries are views into that list's static array, so no name is copied.
 */
#include "platform/TweetTextTlds.h"

#include <QChar>
#include <QString>
#include <algorithm>

#include <string_view>
#include <unordered_set>

namespace nuvra::platform {

namespace tweettext {
// The top-level domains, separated by spaces: generated at configure time from the public suffix
// list (its one-label rules), so the list follows the maintained source.
extern const char16_t kTopLevelDomains[];
} // namespace tweettext

namespace {

// Limits the entries taken into the table and, through longest, the names that reach the buffer in
// contains.
constexpr qsizetype kMaxNameLength = 64;

struct TldTable {
    std::unordered_set<std::u16string_view> names;
    qsizetype longest = 0;

    void add(std::u16string_view all) {
        qsizetype start = 0;
        while (start < qsizetype(all.size())) {
            qsizetype space = qsizetype(all.find(u' ', start));
            if (space < 0)
                space = qsizetype(all.size());
            // The first test skips empty pieces left by repeated spaces.
            if (space > start && space - start <= kMaxNameLength) {
                names.insert(all.substr(start, space - start));
                longest = std::max(longest, space - start);
            }
            start = space + 1;
        }
    }
};

const TldTable& table() {
    static const TldTable kTlds = [] {
        TldTable t;
        t.add(tweettext::kTopLevelDomains);
        return t;
    }();
    return kTlds;
}

} // namespace

bool TweetTextTlds::contains(QStringView name) {
    const TldTable& t = table();
    // Must come before the copy: longest is at most kMaxNameLength, so lower cannot overflow.
    if (name.isEmpty() || name.size() > t.longest)
        return false;
    char16_t lower[kMaxNameLength];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // Only the query is lowered; entries are compared as the list spells them.
        lower[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c < 0x80 ? c : QChar::toLower(c);
    }
    return t.names.count(std::u16string_view(lower, size_t(name.size()))) > 0;
}

qsizetype TweetTextTlds::longestLength() {
    return table().longest;
}

} // namespace nuvra::platform
