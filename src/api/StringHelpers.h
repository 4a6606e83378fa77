#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace nuvra::api {

// True when the regular expression `pattern` (case-sensitive, "." not matching line breaks, "^" and
// "$" anchoring at the whole text's ends) matches anywhere in `text`. An invalid pattern matches
// nothing.
bool matches(const QString& text, const QString& pattern);

// The key=value pairs of a query-string reply ("oauth_token=...&oauth_token_secret=..."). Nothing is
// percent-decoded, "+" stays "+", white space before each key and value is skipped, a pair with an
// empty key or value is dropped and a later pair replaces an earlier one with the same key. A
// leading "?" is not removed.
QHash<QString, QString> queryParameters(const QString& text);

// One replaced character reference: where its "&" stood in the input (UTF-16 offset) and how many
// characters the text lost there (the reference's length minus one).
struct HtmlEntityReplacement {
    qint64 start = 0;
    qint64 removed = 0;
    friend bool operator==(const HtmlEntityReplacement&, const HtmlEntityReplacement&) = default;
};

struct HtmlDecodedText {
    QString text;
    QList<HtmlEntityReplacement> replacements; // in the order the references occur
};

// Decodes the named (HTML 4.01 and "&apos;"), decimal and hexadecimal character references of
// `text` in one left-to-right pass. A candidate runs from an "&" to the next ";"; one that is no
// reference is copied unchanged and not examined again.
HtmlDecodedText htmlEntitiesDecoded(const QString& text);

// The text from the character (grapheme cluster) at offset `lower` up to, not including, the one at
// `upper`. The caller keeps 0 <= lower <= upper <= the number of characters.
QString substring(const QString& text, qsizetype lower, qsizetype upper);

} // namespace nuvra::api
