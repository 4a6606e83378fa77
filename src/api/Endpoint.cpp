/*
 * Fills path templates with identifiers, admitting digits only, so an argument can't add a slash
 * or a query to the path.
 */
#include "api/Endpoint.h"

#include <QRegularExpression>

namespace nuvra::api {

bool isDecimalIdentifier(const QString& text) {
    // 20 digits is the length of the largest unsigned 64-bit number.
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<QString> Endpoint::path(const QMap<QString, QString>& arguments) const {
    static const QRegularExpression kPlaceholder(QStringLiteral("\\{([a-zA-Z_]+)\\}"));
    const QString text = QString::fromLatin1(pathTemplate);
    QString out;
    qsizetype last = 0;
    for (auto it = kPlaceholder.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const auto value = arguments.constFind(match.captured(1));
        if (value == arguments.constEnd() || !isDecimalIdentifier(*value))
            return std::nullopt;
        // Copies the text since the last placeholder, then the value:
        // "statuses/retweets/{id}.json" with 42 becomes "statuses/retweets/42", and the tail
        // ".json" is added after the loop.
        out += text.mid(last, match.capturedStart() - last) + *value;
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

} // namespace nuvra::api
