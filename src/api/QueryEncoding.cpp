/*
 * Turns request parameters into query text and reads single values back out of a URL. The two
 * query builders walk the map in its key order and take each value's text from parameterText; they
 * differ only in whether names and values are then percent-encoded. The map helpers return new
 * maps and leave their arguments unchanged. Appending to a URL expects query text that is already
 * encoded.
 */
#include "api/QueryEncoding.h"

#include "api/NumberText.h"

namespace nuvra::api {

namespace {

bool isUnreserved(uchar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

namespace Query {

QString percentEncoded(QStringView text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString encoded;
    // Three characters for each byte is the worst case, so the text does not have to grow while it
    // is built.
    encoded.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        // Where char is signed, bytes from 0x80 up are negative and could not index the digit
        // table. As uchar, 0xC3 gives the indexes 12 and 3, hence "%C3".
        const auto c = uchar(ch);
        if (isUnreserved(c)) {
            encoded += QLatin1Char(ch);
        } else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHex[c >> 4]);
            encoded += QLatin1Char(kHex[c & 0xF]);
        }
    }
    return encoded;
}

QString parameterText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Handled apart from the default because QVariant itself would write 2.0 as "2", without the
    // ".0".
    case QMetaType::Double:
    case QMetaType::Float: return shortestDoubleText(value.toDouble());
    default: return value.toString();
    }
}

QString percentEncodedQueryString(const Parameters& parameters) {
    QStringList pairs;
    pairs.reserve(parameters.size());
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        pairs << percentEncoded(it.key()) + QLatin1Char('=') + percentEncoded(parameterText(it.value()));
    return pairs.join(QLatin1Char('&'));
}

QString plainQueryString(const Parameters& parameters) {
    QStringList pairs;
    pairs.reserve(parameters.size());
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + parameterText(it.value());
    return pairs.join(QLatin1Char('&'));
}

Parameters filtered(const Parameters& parameters, const std::function<bool(const QString&, const QVariant&)>& keep) {
    Parameters result;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (keep(it.key(), it.value()))
            result.insert(it.key(), it.value());
    }
    return result;
}

Parameters withoutOAuthParameters(const Parameters& parameters) {
    return filtered(parameters,
                    [](const QString& name, const QVariant&) { return !name.startsWith(QLatin1String("oauth_")); });
}

Parameters merged(const Parameters& left, const Parameters& right) {
    Parameters result = left;
    for (auto it = right.cbegin(); it != right.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

QUrl appendingQuery(const QUrl& url, const QString& query) {
    if (query.isEmpty())
        return url;
    QString text = url.toString(QUrl::FullyEncoded);
    // Left in place, a bare "?" at the end would count as a started query, and "/path?" with "a=1"
    // would become "/path?&a=1".
    if (text.endsWith(QLatin1Char('?')))
        text.chop(1);
    const QLatin1Char separator(text.contains(QLatin1Char('?')) ? '&' : '?');
    // Strict parsing makes a malformed query yield an invalid URL instead of a silently repaired
    // one.
    return QUrl(text + separator + query, QUrl::StrictMode);
}

std::optional<QString> queryValue(const QUrl& url, QStringView name) {
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Split while still encoded, so that a "%26" or "%3D" inside a value is not taken for a
    // separator; names and values are decoded one by one afterwards.
    const QString query = url.query(QUrl::FullyEncoded);
    for (QStringView item : QStringView(query).split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QStringView itemName = equals < 0 ? item : item.left(equals);
        if (QUrl::fromPercentEncoding(itemName.toUtf8()) != name)
            continue;
        // The first item of that name decides: "a&a=1" gives nothing for "a".
        if (equals < 0)
            return std::nullopt;
        // Only the first "=" divides the item, so "a=b=c" gives "b=c". A "+" stays a plus sign.
        return QUrl::fromPercentEncoding(item.sliced(equals + 1).toUtf8());
    }
    return std::nullopt;
}

} // namespace Query

} // namespace nuvra::api

// namespace Query
