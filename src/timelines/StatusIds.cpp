#include "timelines/StatusIds.h"

#include "model/JsonRead.h"

namespace nuvra::timelines {

namespace {

// Decimal digits after an optional plus sign; nothing else.
bool isUnsignedDecimal(const QString& text) {
    qsizetype start = 0;
    if (!text.isEmpty() && text.front() == u'+')
        start = 1;
    if (start == text.size())
        return false;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    return true;
}

} // namespace

std::optional<QString> maxIdBelow(const std::optional<QString>& id) {
    if (!id || !isUnsignedDecimal(*id))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = id->toULongLong(&ok);
    // 0 has nothing below it.
    if (!ok || value == 0)
        return std::nullopt;
    return QString::number(value - 1);
}

std::optional<qint64> signedStatusId(const QString& id) {
    return model::parseDecimalInt64(id);
}

namespace {

QString foldedWithoutMarks(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

} // namespace

bool containsIgnoringCase(const QString& text, const QString& query) {
    return text.contains(query, Qt::CaseInsensitive);
}

bool containsIgnoringCaseAndDiacritics(const QString& text, const QString& query) {
    if (query.isEmpty())
        return true;
    return foldedWithoutMarks(text).contains(foldedWithoutMarks(query));
}

} // namespace nuvra::timelines
