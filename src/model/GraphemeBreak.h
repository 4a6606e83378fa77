#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace nuvra::model::text {

// The Grapheme_Cluster_Break property of a code point, with Extended_Pictographic (which Unicode
// keeps as a separate property of code points whose break value is Other) folded in.
enum class GraphemeBreak : std::uint8_t {
    Other,
    CR,
    LF,
    Control,
    Extend,
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
    ExtendedPictographic,
};

struct GraphemeBreakRange {
    char32_t first;
    char32_t last;
    GraphemeBreak property;
};

// Generated from the Unicode character database, sorted by first code point.
extern const GraphemeBreakRange kGraphemeBreakRanges[];
extern const std::size_t kGraphemeBreakRangeCount;

GraphemeBreak graphemeBreakOf(char32_t codePoint);

// The UTF-16 offset of the end of the extended grapheme cluster (user-perceived character) that
// starts at `start`, by the rules of Unicode's text segmentation; the text's size at its end.
qsizetype nextGraphemeBoundary(QStringView text, qsizetype start);

} // namespace nuvra::model::text
