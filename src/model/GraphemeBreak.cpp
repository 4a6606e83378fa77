#include "model/GraphemeBreak.h"

#include <QChar>

#include <algorithm>

namespace nuvra::model::text {

namespace {

char32_t codePointAt(QStringView text, qsizetype i, qsizetype* units) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    *units = 1;
    return c;
}

bool isControlLike(GraphemeBreak b) {
    return b == GraphemeBreak::Control || b == GraphemeBreak::CR || b == GraphemeBreak::LF;
}

// Whether a cluster ends between two code points. pictographicZwj: `before` is a joiner that
// follows a pictograph and its extenders; oddRegionalRun: `before` ends an odd run of regional
// indicators.
bool breaksBetween(GraphemeBreak before, GraphemeBreak after, bool pictographicZwj, bool oddRegionalRun) {
    using B = GraphemeBreak;
    if (before == B::CR && after == B::LF)
        return false;
    if (isControlLike(before) || isControlLike(after))
        return true;
    if (before == B::L && (after == B::L || after == B::V || after == B::LV || after == B::LVT))
        return false;
    if ((before == B::LV || before == B::V) && (after == B::V || after == B::T))
        return false;
    if ((before == B::LVT || before == B::T) && after == B::T)
        return false;
    if (after == B::Extend || after == B::ZWJ || after == B::SpacingMark || before == B::Prepend)
        return false;
    if (before == B::ZWJ && after == B::ExtendedPictographic && pictographicZwj)
        return false;
    if (before == B::RegionalIndicator && after == B::RegionalIndicator && oddRegionalRun)
        return false;
    return true;
}

} // namespace

GraphemeBreak graphemeBreakOf(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F)
        return GraphemeBreak::Other;
    const GraphemeBreakRange* end = kGraphemeBreakRanges + kGraphemeBreakRangeCount;
    const GraphemeBreakRange* found =
        std::upper_bound(kGraphemeBreakRanges, end, codePoint,
                         [](char32_t c, const GraphemeBreakRange& range) { return c < range.first; });
    if (found == kGraphemeBreakRanges)
        return GraphemeBreak::Other;
    --found;
    return codePoint <= found->last ? found->property : GraphemeBreak::Other;
}

qsizetype nextGraphemeBoundary(QStringView text, qsizetype start) {
    const qsizetype n = text.size();
    if (start >= n)
        return n;
    qsizetype units = 1;
    GraphemeBreak before = graphemeBreakOf(codePointAt(text, start, &units));
    qsizetype i = start + units;
    bool inPictograph = before == GraphemeBreak::ExtendedPictographic; // a pictograph, then extenders
    bool pictographicZwj = false;
    int regionalRun = before == GraphemeBreak::RegionalIndicator ? 1 : 0;
    while (i < n) {
        const GraphemeBreak after = graphemeBreakOf(codePointAt(text, i, &units));
        if (breaksBetween(before, after, pictographicZwj, regionalRun % 2 == 1))
            break;
        pictographicZwj = after == GraphemeBreak::ZWJ && inPictograph;
        inPictograph = after == GraphemeBreak::ExtendedPictographic || (inPictograph && after == GraphemeBreak::Extend);
        regionalRun = after == GraphemeBreak::RegionalIndicator ? regionalRun + 1 : 0;
        before = after;
        i += units;
    }
    return i;
}

} // namespace nuvra::model::text
