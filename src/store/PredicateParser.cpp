#include "store/Predicate.h"
#include "store/RealmPrivate.h"
#include "store/StringFunctions.h"

namespace nuvra::store {

namespace {

struct Token {
    enum class Type { End, Ident, String, Number, Arg, Op, LParen, RParen, LBrace, RBrace, Comma };
    Type type = Type::End;
    QString text;
    int flags = 0; // [c] [d] after an operator word or symbol
};

class Parser {
public:
    Parser(const QString& text, const QList<Arg>& args) : text_(text), args_(args) {}

    std::shared_ptr<const PredicateNode> parse(QString* error) {
        if (!tokenize()) {
            *error = error_;
            return nullptr;
        }
        auto node = parseOr();
        if (node && peek().type != Token::Type::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(peek().text));
        if (!error_.isEmpty()) {
            *error = QStringLiteral("predicate \"%1\": %2").arg(text_, error_);
            return nullptr;
        }
        if (argIndex_ != args_.size()) {
            *error = QStringLiteral("predicate \"%1\" has %2 placeholders for %3 arguments")
                         .arg(text_)
                         .arg(argIndex_)
                         .arg(args_.size());
            return nullptr;
        }
        return node;
    }

private:
    bool tokenize() {
        int i = 0;
        const int n = int(text_.size());
        while (i < n) {
            const QChar c = text_[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            if (c == QLatin1Char('(')) {
                t.type = Token::Type::LParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(')')) {
                t.type = Token::Type::RParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char('{')) {
                t.type = Token::Type::LBrace;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char('}')) {
                t.type = Token::Type::RBrace;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(',')) {
                t.type = Token::Type::Comma;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char('%')) {
                if (i + 1 < n && text_[i + 1] == QLatin1Char('@')) {
                    t.type = Token::Type::Arg;
                    t.text = QStringLiteral("%@");
                    i += 2;
                } else {
                    error_ = QStringLiteral("only %@ placeholders are supported");
                    return false;
                }
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const QChar quote = c;
                ++i;
                QString s;
                bool closed = false;
                while (i < n) {
                    QChar ch = text_[i++];
                    if (ch == QLatin1Char('\\') && i < n) {
                        s += text_[i++];
                        continue;
                    }
                    if (ch == quote) {
                        closed = true;
                        break;
                    }
                    s += ch;
                }
                if (!closed) {
                    error_ = QStringLiteral("unterminated text");
                    return false;
                }
                t.type = Token::Type::String;
                t.text = s;
            } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < n && text_[i + 1].isDigit())) {
                int j = i + 1;
                while (j < n && (text_[j].isDigit() || text_[j] == QLatin1Char('.') || text_[j] == QLatin1Char('e') ||
                                 text_[j] == QLatin1Char('E')))
                    ++j;
                t.type = Token::Type::Number;
                t.text = text_.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@')) {
                int j = i + 1;
                while (j < n && (text_[j].isLetterOrNumber() || text_[j] == QLatin1Char('_') ||
                                 text_[j] == QLatin1Char('.') || text_[j] == QLatin1Char('@')))
                    ++j;
                t.type = Token::Type::Ident;
                t.text = text_.mid(i, j - i);
                i = j;
            } else {
                static const char* const kOps[] = {"==", "!=", "<>", "<=", ">=", "=<", "=>",
                                                   "&&", "||", "=",  "<",  ">",  "!"};
                bool matched = false;
                for (const char* op : kOps) {
                    const QLatin1String o(op);
                    if (QStringView(text_).mid(i).startsWith(o)) {
                        t.type = Token::Type::Op;
                        t.text = o;
                        i += int(o.size());
                        matched = true;
                        break;
                    }
                }
                if (!matched) {
                    error_ = QStringLiteral("unexpected character '%1'").arg(c);
                    return false;
                }
            }
            // Modifiers such as [c], [d], [cd] right after an operator.
            if ((t.type == Token::Type::Op || t.type == Token::Type::Ident) && i < n && text_[i] == QLatin1Char('[')) {
                const int close = int(text_.indexOf(QLatin1Char(']'), i));
                if (close < 0) {
                    error_ = QStringLiteral("unterminated modifier");
                    return false;
                }
                for (QChar m : QStringView(text_).mid(i + 1, close - i - 1)) {
                    if (m.toLower() == QLatin1Char('c'))
                        t.flags |= CaseInsensitive;
                    else if (m.toLower() == QLatin1Char('d'))
                        t.flags |= DiacriticInsensitive;
                    else {
                        error_ = QStringLiteral("unknown modifier '%1'").arg(m);
                        return false;
                    }
                }
                i = close + 1;
            }
            tokens_.push_back(t);
        }
        tokens_.push_back(Token{});
        return true;
    }

    const Token& peek() const { return tokens_[pos_]; }
    Token next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool isWord(const Token& t, const char* word) const {
        return t.type == Token::Type::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void fail(const QString& message) {
        if (error_.isEmpty())
            error_ = message;
    }

    std::shared_ptr<const PredicateNode> combine(PredicateNode::Kind kind, std::shared_ptr<const PredicateNode> a,
                                                 std::shared_ptr<const PredicateNode> b) {
        auto n = std::make_shared<PredicateNode>();
        n->kind = kind;
        n->children = {std::move(a), std::move(b)};
        return n;
    }

    std::shared_ptr<const PredicateNode> parseOr() {
        auto left = parseAnd();
        while (left &&
               (isWord(peek(), "OR") || (peek().type == Token::Type::Op && peek().text == QLatin1String("||")))) {
            next();
            auto right = parseAnd();
            if (!right)
                return nullptr;
            left = combine(PredicateNode::Kind::Or, left, right);
        }
        return left;
    }

    std::shared_ptr<const PredicateNode> parseAnd() {
        auto left = parseNot();
        while (left &&
               (isWord(peek(), "AND") || (peek().type == Token::Type::Op && peek().text == QLatin1String("&&")))) {
            next();
            auto right = parseNot();
            if (!right)
                return nullptr;
            left = combine(PredicateNode::Kind::And, left, right);
        }
        return left;
    }

    std::shared_ptr<const PredicateNode> parseNot() {
        if (isWord(peek(), "NOT") || (peek().type == Token::Type::Op && peek().text == QLatin1String("!"))) {
            next();
            auto inner = parseNot();
            if (!inner)
                return nullptr;
            auto n = std::make_shared<PredicateNode>();
            n->kind = PredicateNode::Kind::Not;
            n->children = {inner};
            return n;
        }
        return parsePrimary();
    }

    std::shared_ptr<const PredicateNode> parsePrimary() {
        if (peek().type == Token::Type::LParen) {
            next();
            auto inner = parseOr();
            if (next().type != Token::Type::RParen) {
                fail(QStringLiteral("missing )"));
                return nullptr;
            }
            return inner;
        }
        if (isWord(peek(), "TRUEPREDICATE") || isWord(peek(), "FALSEPREDICATE")) {
            auto n = std::make_shared<PredicateNode>();
            n->kind = isWord(next(), "TRUEPREDICATE") ? PredicateNode::Kind::True : PredicateNode::Kind::False;
            return n;
        }
        return parseComparison();
    }

    std::optional<Arg> literalOrArg(bool* nil) {
        *nil = false;
        const Token t = next();
        switch (t.type) {
        case Token::Type::Arg: {
            if (argIndex_ >= args_.size()) {
                fail(QStringLiteral("more placeholders than arguments"));
                return std::nullopt;
            }
            const Arg& a = args_[argIndex_++];
            if (a.kind() == Arg::Kind::Value && (!a.value().isValid() || a.value().isNull()) &&
                a.value().typeId() != QMetaType::QString)
                *nil = true;
            return a;
        }
        case Token::Type::String: return Arg(t.text);
        case Token::Type::Number: {
            bool ok = false;
            const qlonglong i = t.text.toLongLong(&ok);
            if (ok)
                return Arg(qint64(i));
            const double d = t.text.toDouble(&ok);
            if (ok)
                return Arg(d);
            fail(QStringLiteral("bad number %1").arg(t.text));
            return std::nullopt;
        }
        case Token::Type::Ident:
            if (isWord(t, "nil") || isWord(t, "NULL")) {
                *nil = true;
                return Arg(nullptr);
            }
            if (isWord(t, "true") || isWord(t, "YES"))
                return Arg(true);
            if (isWord(t, "false") || isWord(t, "NO"))
                return Arg(false);
            fail(QStringLiteral("\"%1\" is no value").arg(t.text));
            return std::nullopt;
        case Token::Type::LBrace: {
            QVariantList values;
            while (peek().type != Token::Type::RBrace) {
                bool innerNil = false;
                auto v = literalOrArg(&innerNil);
                if (!v || v->kind() != Arg::Kind::Value)
                    return std::nullopt;
                values.append(v->value());
                if (peek().type == Token::Type::Comma)
                    next();
                else if (peek().type != Token::Type::RBrace) {
                    fail(QStringLiteral("expected , or }"));
                    return std::nullopt;
                }
            }
            next();
            return Arg(values);
        }
        default: fail(QStringLiteral("expected a value, found \"%1\"").arg(t.text)); return std::nullopt;
        }
    }

    std::shared_ptr<const PredicateNode> parseComparison() {
        auto n = std::make_shared<PredicateNode>();
        n->kind = PredicateNode::Kind::Compare;
        if (isWord(peek(), "ANY") || isWord(peek(), "SOME"))
            next();
        const Token path = next();
        if (path.type != Token::Type::Ident) {
            fail(QStringLiteral("expected a key path, found \"%1\"").arg(path.text));
            return nullptr;
        }
        n->keyPath = path.text.split(QLatin1Char('.'));
        const Token op = next();
        n->flags = op.flags;
        using Op = PredicateNode::Op;
        if (op.type == Token::Type::Op) {
            const QString& o = op.text;
            if (o == QLatin1String("==") || o == QLatin1String("="))
                n->op = Op::Equal;
            else if (o == QLatin1String("!=") || o == QLatin1String("<>"))
                n->op = Op::NotEqual;
            else if (o == QLatin1String("<"))
                n->op = Op::Less;
            else if (o == QLatin1String("<=") || o == QLatin1String("=<"))
                n->op = Op::LessEqual;
            else if (o == QLatin1String(">"))
                n->op = Op::Greater;
            else if (o == QLatin1String(">=") || o == QLatin1String("=>"))
                n->op = Op::GreaterEqual;
            else {
                fail(QStringLiteral("unexpected operator %1").arg(o));
                return nullptr;
            }
        } else if (isWord(op, "IN"))
            n->op = Op::In;
        else if (isWord(op, "BEGINSWITH"))
            n->op = Op::BeginsWith;
        else if (isWord(op, "ENDSWITH"))
            n->op = Op::EndsWith;
        else if (isWord(op, "CONTAINS"))
            n->op = Op::Contains;
        else if (isWord(op, "LIKE"))
            n->op = Op::Like;
        else {
            fail(QStringLiteral("expected an operator after %1, found \"%2\"").arg(path.text, op.text));
            return nullptr;
        }
        bool nil = false;
        n->value = literalOrArg(&nil);
        if (!n->value)
            return nullptr;
        n->nil = nil;
        return n;
    }

    QString text_;
    const QList<Arg>& args_;
    qsizetype argIndex_ = 0;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    QString error_;
};

} // namespace

std::shared_ptr<const PredicateNode> parsePredicate(const QString& text, const QList<Arg>& args, QString* error) {
    Parser parser(text, args);
    return parser.parse(error);
}

} // namespace nuvra::store
