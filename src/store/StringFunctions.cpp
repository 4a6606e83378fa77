#include "store/StringFunctions.h"

#include <QRegularExpression>
#include <QString>

namespace nuvra::store {

namespace {

QString textArg(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

QString fold(QString s, int flags) {
    if (flags & DiacriticInsensitive) {
        s = s.normalized(QString::NormalizationForm_D);
        s.removeIf([](QChar c) { return c.isMark(); });
    }
    if (flags & CaseInsensitive)
        s = s.toCaseFolded();
    return s;
}

QRegularExpression likePattern(const QString& pattern, int flags) {
    QString rx;
    rx.reserve(pattern.size() * 2 + 4);
    rx += QLatin1String("\\A");
    for (QChar c : pattern) {
        if (c == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += QLatin1String("\\z");
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (flags & CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(rx, options);
}

// A LIKE pattern as it is matched against every row. A text between stars at its ends alone (what
// a search field or a mention being typed gives) is compared as a text, many times faster than a
// regular expression run on each row; any other pattern goes through one.
struct LikeMatcher {
    enum class Kind { Equal, BeginsWith, EndsWith, Contains, Pattern };
    Kind kind = Kind::Pattern;
    QString literal;
    QRegularExpression pattern;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;

    LikeMatcher(const QString& like, int flags)
        : cs((flags & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive) {
        const bool leading = like.startsWith(QLatin1Char('*'));
        const bool trailing = like.size() > (leading ? 1 : 0) && like.endsWith(QLatin1Char('*'));
        QStringView inner(like);
        inner = inner.sliced(leading ? 1 : 0, inner.size() - (leading ? 1 : 0) - (trailing ? 1 : 0));
        if (inner.contains(QLatin1Char('*')) || inner.contains(QLatin1Char('?'))) {
            pattern = likePattern(like, flags);
            return;
        }
        literal = inner.toString();
        kind = leading && trailing ? Kind::Contains
               : leading           ? Kind::EndsWith
               : trailing          ? Kind::BeginsWith
                                   : Kind::Equal;
    }
    bool matches(const QString& value) const {
        switch (kind) {
        case Kind::Equal: return value.compare(literal, cs) == 0;
        case Kind::BeginsWith: return value.startsWith(literal, cs);
        case Kind::EndsWith: return value.endsWith(literal, cs);
        case Kind::Contains: return value.contains(literal, cs);
        case Kind::Pattern: break;
        }
        return pattern.match(value).hasMatch();
    }
};

void deleteLikeMatcher(void* p) {
    delete static_cast<LikeMatcher*>(p);
}

void nvStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto op = StringOp(sqlite3_value_int(argv[2]));
    const int flags = sqlite3_value_int(argv[3]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, op == StringOp::NotEqual ? 1 : 0);
        return;
    }
    const QString value = fold(textArg(argv[0]), flags & DiacriticInsensitive);
    if (op == StringOp::Like) {
        auto* matcher = static_cast<LikeMatcher*>(sqlite3_get_auxdata(ctx, 1));
        if (!matcher) {
            matcher = new LikeMatcher(fold(textArg(argv[1]), flags & DiacriticInsensitive), flags);
            sqlite3_set_auxdata(ctx, 1, matcher, deleteLikeMatcher);
            matcher = static_cast<LikeMatcher*>(sqlite3_get_auxdata(ctx, 1));
            if (!matcher) { // SQLite dropped it: use a local one this time
                const LikeMatcher local(fold(textArg(argv[1]), flags & DiacriticInsensitive), flags);
                sqlite3_result_int(ctx, local.matches(value) ? 1 : 0);
                return;
            }
        }
        sqlite3_result_int(ctx, matcher->matches(value) ? 1 : 0);
        return;
    }
    const QString operand = fold(textArg(argv[1]), flags & DiacriticInsensitive);
    const Qt::CaseSensitivity cs = (flags & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    bool result = false;
    switch (op) {
    case StringOp::Equal: result = value.compare(operand, cs) == 0; break;
    case StringOp::NotEqual: result = value.compare(operand, cs) != 0; break;
    case StringOp::BeginsWith: result = value.startsWith(operand, cs); break;
    case StringOp::EndsWith: result = value.endsWith(operand, cs); break;
    case StringOp::Contains: result = value.contains(operand, cs); break;
    case StringOp::Like: break;
    }
    sqlite3_result_int(ctx, result ? 1 : 0);
}

} // namespace

void registerStringFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "nv_str", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nvStr, nullptr, nullptr,
                               nullptr);
}

} // namespace nuvra::store
