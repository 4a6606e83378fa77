#include "platform/TweetTextUrlScanner.h"

#include "platform/TweetTextCharacters.h"
#include "platform/TweetTextTlds.h"

#include <QChar>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>

namespace nuvra::platform::tweettext {

namespace {

constexpr qsizetype kMaxLabelLength = 63; // in the host's ASCII (punycode) form
constexpr qsizetype kMaxShortLinkSlug = 40;

// A link never starts right after a letter or digit, or after a sign that makes it part of a
// mention, hashtag or cashtag.
bool blocksLink(char32_t before) {
    return isAsciiAlnum(before) || before == '@' || before == 0xFF20 || before == '$' || before == '#' ||
           before == 0xFF03;
}

bool blocksBareLink(char32_t before) {
    return blocksLink(before) || before == '-' || before == '_' || before == '.' || before == '/';
}

// Host characters after a protocol: anything but ASCII punctuation, whitespace, controls,
// directional marks and characters a post may not contain.
bool isHostChar(char32_t c) {
    if (c < 0x80)
        return isAsciiAlnum(c);
    return !isWhitespace(c) && !isDirectionalMark(c) && !isInvalidCharacter(c) &&
           QChar::category(c) != QChar::Other_Control;
}

// Host characters of a link written without a protocol.
bool isBareHostChar(char32_t c) {
    return isAsciiAlnum(c) || isLatinAccent(c);
}

bool isPathChar(char32_t c) {
    if (c < 0x80)
        return isAsciiAlnum(c) || isOneOf(c, U"!*';:=+,.$/%#[]-_~&|@");
    return (c >= 0x400 && c <= 0x4FF) || c == 0x2013 || isLatinAccent(c);
}

bool isPathEndChar(char32_t c) {
    if (c < 0x80)
        return isAsciiAlnum(c) || isOneOf(c, U"+-=_#/");
    return (c >= 0x400 && c <= 0x4FF) || isLatinAccent(c);
}

bool isQueryChar(char16_t c) {
    return c < 0x80 && (isAsciiAlnum(c) || isOneOf(c, U"!?*'@();:&=+$/%#[]-_.,~|"));
}

bool isQueryEndChar(char16_t c) {
    return c < 0x80 && (isAsciiAlnum(c) || isOneOf(c, U"-_&=#/"));
}

bool startsWithIgnoringCase(QStringView text, qsizetype at, QStringView prefix) {
    return text.size() - at >= prefix.size() && text.mid(at, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// Length of the "http://" or "https://" at i, or 0.
qsizetype protocolLength(QStringView text, qsizetype i) {
    if (startsWithIgnoringCase(text, i, u"http://"))
        return 7;
    if (startsWithIgnoringCase(text, i, u"https://"))
        return 8;
    return 0;
}

// Length of the longest top-level domain starting at p (a known name or a punycode label),
// followed by something that cannot continue a domain name; 0 when there is none. A name may mix
// ASCII and other letters ("vermögensberatung"), and a known name may be followed by letters
// that are not ASCII ("example.comではない" ends at "com").
qsizetype topLevelDomainLength(QStringView text, qsizetype p) {
    const qsizetype n = text.size();
    auto endsDomain = [&](qsizetype at) {
        if (at >= n)
            return true;
        const char16_t c = text.at(at).unicode();
        return !(c < 0x80 && (isAsciiAlnum(c) || c == '@' || c == '+' || c == '-'));
    };
    if (p >= n)
        return 0;
    const char16_t first = text.at(p).unicode();
    if (first < 0x80 && !isAsciiLetter(first))
        return 0;
    if (startsWithIgnoringCase(text, p, u"xn--")) {
        qsizetype q = p + 4;
        const qsizetype codeStart = q;
        while (q < n && text.at(q).unicode() < 0x80 && isAsciiAlnum(text.at(q).unicode()))
            ++q;
        if (q > codeStart && endsDomain(q))
            return q - p;
    }
    // The run of characters a top-level domain can hold: ASCII letters and digits and anything
    // beyond ASCII but whitespace; the longest known name at its start wins.
    qsizetype longest = 0;
    const qsizetype limit = std::min(TweetTextTlds::longestLength(), n - p);
    while (longest < limit) {
        const char16_t c = text.at(p + longest).unicode();
        if (c < 0x80 ? !isAsciiAlnum(c) : isWhitespace(c))
            break;
        ++longest;
    }
    for (qsizetype len = longest; len > 0; --len) {
        if (endsDomain(p + len) && TweetTextTlds::contains(text.mid(p, len)))
            return len;
    }
    return 0;
}

struct Label {
    qsizetype start = 0;
    qsizetype end = 0; // the '.' after it, when there is one
    bool validAsName = false;
    bool validAsSubdomain = false;
};

Label readLabel(QStringView text, qsizetype start, bool bare) {
    Label label{start, start};
    const qsizetype n = text.size();
    bool hasUnderscore = false;
    char32_t first = 0;
    char32_t last = 0;
    qsizetype j = start;
    while (j < n) {
        qsizetype units = 1;
        const char32_t c = codePointAt(text, j, &units);
        const bool hostChar = bare ? isBareHostChar(c) : isHostChar(c);
        if (!hostChar && c != '-' && (bare || c != '_'))
            break;
        if (c == '_')
            hasUnderscore = true;
        if (j == start)
            first = c;
        last = c;
        j += units;
    }
    label.end = j;
    const bool edgesOk = j > start && first != '-' && first != '_' && last != '-' && last != '_';
    label.validAsSubdomain = edgesOk;
    label.validAsName = edgesOk && !hasUnderscore;
    return label;
}

// Every label of the host, in its ASCII form, is at most 63 characters long, and a label that
// claims to be punycode ("xn--") is ASCII.
bool hostLengthsValid(QStringView host) {
    bool ascii = true;
    bool labelIsPunycode = false;
    for (qsizetype i = 0; i < host.size(); ++i) {
        if (i == 0 || host.at(i - 1) == u'.')
            labelIsPunycode = host.mid(i, 4).compare(u"xn--", Qt::CaseInsensitive) == 0;
        if (host.at(i).unicode() >= 0x80) {
            if (labelIsPunycode)
                return false;
            ascii = false;
        }
    }
    const QString ace = ascii ? QString() : QString::fromLatin1(QUrl::toAce(host.toString()));
    if (!ascii && ace.isEmpty())
        return false;
    const QStringView form = ascii ? host : QStringView(ace);
    qsizetype labelStart = 0;
    for (qsizetype i = 0; i <= form.size(); ++i) {
        if (i == form.size() || form.at(i) == u'.') {
            if (i - labelStart > kMaxLabelLength)
                return false;
            labelStart = i + 1;
        }
    }
    return true;
}

// The end of the host that starts at start (its labels, a dot and a top-level domain), or -1.
qsizetype matchHost(QStringView text, qsizetype start, bool bare, qsizetype* scannedEnd) {
    const qsizetype n = text.size();
    QVarLengthArray<Label, 8> labels;
    qsizetype j = start;
    while (true) {
        Label label = readLabel(text, j, bare);
        if (label.end == label.start)
            break;
        j = label.end;
        if (j >= n || text.at(j) != u'.')
            break;
        labels.append(label);
        ++j;
    }
    if (scannedEnd)
        *scannedEnd = j;
    // Prefix validity of the subdomains, so each candidate top-level domain is checked in O(1).
    QVarLengthArray<bool, 8> subdomainsValid(labels.size() + 1);
    subdomainsValid[0] = true;
    for (qsizetype k = 0; k < labels.size(); ++k)
        subdomainsValid[k + 1] = subdomainsValid[k] && labels[k].validAsSubdomain;
    for (qsizetype k = labels.size() - 1; k >= 0; --k) {
        if (!labels[k].validAsName || !subdomainsValid[k])
            continue;
        const qsizetype tldStart = labels[k].end + 1;
        const qsizetype tldLength = topLevelDomainLength(text, tldStart);
        if (tldLength == 0)
            continue;
        const qsizetype end = tldStart + tldLength;
        return hostLengthsValid(text.mid(start, end - start)) ? end : -1;
    }
    return -1;
}

// One balanced "( … )" group of path characters, with at most one nested group; returns its end.
qsizetype matchBalancedParens(QStringView text, qsizetype open) {
    const qsizetype n = text.size();
    auto pathRun = [&](qsizetype j) {
        qsizetype units = 1;
        while (j < n && isPathChar(codePointAt(text, j, &units)))
            j += units;
        return j;
    };
    qsizetype j = pathRun(open + 1);
    if (j < n && text.at(j) == u'(') {
        const qsizetype innerStart = j + 1;
        j = pathRun(innerStart);
        if (j == innerStart || j >= n || text.at(j) != u')')
            return -1;
        j = pathRun(j + 1);
    } else if (j == open + 1) {
        return -1;
    }
    return (j < n && text.at(j) == u')') ? j + 1 : -1;
}

// End of the path starting with the '/' at slash: the last character that may end a path.
qsizetype matchPath(QStringView text, qsizetype slash) {
    const qsizetype n = text.size();
    qsizetype lastEnd = slash + 1;
    qsizetype j = slash + 1;
    while (j < n) {
        if (text.at(j) == u'(') {
            const qsizetype close = matchBalancedParens(text, j);
            if (close < 0)
                break;
            j = lastEnd = close;
            continue;
        }
        qsizetype units = 1;
        const char32_t c = codePointAt(text, j, &units);
        if (!isPathChar(c))
            break;
        j += units;
        if (isPathEndChar(c))
            lastEnd = j;
    }
    return lastEnd;
}

// End of the query starting with the '?' at mark, or mark when no query can end there.
qsizetype matchQuery(QStringView text, qsizetype mark) {
    qsizetype lastEnd = mark;
    for (qsizetype j = mark + 1; j < text.size() && isQueryChar(text.at(j).unicode()); ++j) {
        if (isQueryEndChar(text.at(j).unicode()))
            lastEnd = j + 1;
    }
    return lastEnd;
}

// The port, path and query after a host that ends at hostEnd.
qsizetype matchAfterHost(QStringView text, qsizetype hostEnd) {
    const qsizetype n = text.size();
    qsizetype end = hostEnd;
    if (end + 1 < n && text.at(end) == u':' && isAsciiDigit(text.at(end + 1).unicode())) {
        ++end;
        while (end < n && isAsciiDigit(text.at(end).unicode()))
            ++end;
    }
    if (end < n && text.at(end) == u'/')
        end = matchPath(text, end);
    if (end < n && text.at(end) == u'?')
        end = matchQuery(text, end);
    return end;
}

// Short links of the service keep only their slug (at most 40 letters and digits) and query.
// Returns the link's end, or -1 when the slug is too long.
qsizetype matchShortLinkTail(QStringView text, qsizetype slash) {
    const qsizetype n = text.size();
    qsizetype j = slash + 1;
    while (j < n && text.at(j).unicode() < 0x80 && isAsciiAlnum(text.at(j).unicode()))
        ++j;
    if (j - slash - 1 > kMaxShortLinkSlug)
        return -1;
    if (j < n && text.at(j) == u'?') {
        ++j;
        while (j < n) {
            const char16_t c = text.at(j).unicode();
            if (!(c < 0x80 && (isAsciiAlnum(c) || c == '&' || c == '=' || c == '#')))
                break;
            ++j;
        }
    }
    return j;
}

qsizetype matchProtocolUrl(QStringView text, qsizetype start, qsizetype protocol) {
    const qsizetype hostStart = start + protocol;
    const qsizetype hostEnd = matchHost(text, hostStart, false, nullptr);
    if (hostEnd < 0)
        return -1;
    const QStringView host = text.mid(hostStart, hostEnd - hostStart);
    if (host.compare(u"t.co", Qt::CaseInsensitive) == 0 && hostEnd < text.size() && text.at(hostEnd) == u'/')
        return matchShortLinkTail(text, hostEnd);
    return matchAfterHost(text, hostEnd);
}

} // namespace

TweetTextEntities scanUrls(QStringView text, bool withoutProtocol) {
    TweetTextEntities urls;
    const qsizetype n = text.size();
    qsizetype bareBlockedUntil = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text.at(i).unicode();
        if ((c == 'h' || c == 'H') && !blocksLink(codePointBefore(text, i))) {
            if (const qsizetype protocol = protocolLength(text, i)) {
                const qsizetype end = matchProtocolUrl(text, i, protocol);
                if (end > 0) {
                    urls.append({TweetTextEntity::Type::Url, i, end, text.mid(i, end - i).toString(), {}});
                    i = end;
                    continue;
                }
            }
        }
        qsizetype units = 1;
        const char32_t cp = codePointAt(text, i, &units);
        if (withoutProtocol && i >= bareBlockedUntil && isBareHostChar(cp) &&
            !blocksBareLink(codePointBefore(text, i))) {
            qsizetype scanned = i;
            const qsizetype hostEnd = matchHost(text, i, true, &scanned);
            if (hostEnd > 0) {
                const qsizetype end = matchAfterHost(text, hostEnd);
                urls.append({TweetTextEntity::Type::Url, i, end, text.mid(i, end - i).toString(), {}});
                i = end;
                continue;
            }
            // Any later start inside the scanned run follows a host character and cannot match.
            bareBlockedUntil = scanned;
        }
        i += units;
    }
    return urls;
}

} // namespace nuvra::platform::tweettext
