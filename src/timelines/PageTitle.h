#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace nuvra::timelines {

// The text of the first "title" element of an HTML page (whitespace collapsed), parsed with
// gumbo, which loads nothing the page refers to. Absent when there is no such element or it holds
// no text.
std::optional<QString> pageTitle(const QByteArray& utf8Html);

// The bytes as UTF-8 text; absent when they are not UTF-8. A body cut short at a size limit may
// end inside a character: `truncated` drops such an incomplete last character first.
std::optional<QString> decodeUtf8(QByteArray bytes, bool truncated);

} // namespace nuvra::timelines
