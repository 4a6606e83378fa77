#include "api/JSON.h"

#include "api/NumberText.h"

#include <QStringList>

namespace {

QString quoted(QString text) {
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString JSON::prettyDescription(const QString& indent, int level) const {
    const QString prefix = indent.repeated(qMax(0, level));
    const QString innerPrefix = prefix + QStringLiteral("  ");
    switch (kind_) {
    case Kind::String:
        return quoted(*asString());
    case Kind::Number:
        return shortestDoubleText(number_);
    case Kind::Bool:
        return bool_ ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Invalid:
        return QString();
    case Kind::Array: {
        QStringList pieces;
        const Array elements = *asArray();
        for (const JSON& element : elements)
            pieces << innerPrefix + element.prettyDescription(indent, level + 1);
        return QStringLiteral("[\n") + pieces.join(QStringLiteral(",\n")) + QLatin1Char('\n') + prefix
            + QLatin1Char(']');
    }
    case Kind::Object: {
        QStringList pieces;
        const Object members = *asObject();
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            pieces << innerPrefix + QLatin1Char('"') + it.key() + QStringLiteral("\" : ")
                    + it.value().prettyDescription(indent, level + 1);
        }
        return QStringLiteral("{\n") + pieces.join(QStringLiteral(",\n")) + QLatin1Char('\n') + prefix
            + QLatin1Char('}');
    }
    }
    return QString();
}
