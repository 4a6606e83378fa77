/*
 * Renders a JSON value as indented text for people to read. A scalar is written at once, while an
 * array or object becomes an entry on a stack. The loop in prettyDescription writes one member of
 * the top entry per turn and closes the entry when none is left. Object members come out in key
 * order, since they are held in a QMap.
 */
#include "api/JSON.h"

#include "api/NumberText.h"

#include <vector>

namespace nuvra::api {

namespace {

// A CR LF pair inside the text comes out as the single escape \n, so the value stays on its own
// line of the output.
void appendQuoted(QString& out, const QString& text) {
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c != QLatin1Char('\r'))
            out += c;
    }
    out += QLatin1Char('"');
}

void appendIndent(QString& out, const QString& indent, int level) {
    for (int i = 0; i < level; ++i)
        out += indent;
}

// One array or object being written: its members, and how far the writing got.
struct OpenContainer {
    bool isObject = false;
    int level = 0;
    JSON::Array elements;
    JSON::Object members;
    // Points into `members`, so it is set only after the map is assigned. Moving the container
    // keeps it valid, because a moved QMap hands over its nodes instead of copying them.
    JSON::Object::const_iterator nextMember;
    qsizetype nextElement = 0;
    qsizetype written = 0;

    bool done() const { return isObject ? nextMember == members.cend() : nextElement == elements.size(); }
};

} // namespace

// Written into one text with a stack of open containers instead of recursion, so every level adds
// its own characters once however deep the value is nested.
QString JSON::prettyDescription(const QString& indent, int level) const {
    QString out;
    std::vector<OpenContainer> open;
    auto writeValue = [&](const JSON& value, int valueLevel) {
        switch (value.kind_) {
        case Kind::String: appendQuoted(out, *value.asString()); return;
        case Kind::Number: out += shortestDoubleText(value.number_); return;
        case Kind::Bool: out += value.bool_ ? QStringLiteral("true") : QStringLiteral("false"); return;
        case Kind::Null: out += QStringLiteral("null"); return;
        case Kind::Invalid: return;
        case Kind::Array:
        case Kind::Object: {
            OpenContainer container;
            container.level = valueLevel;
            container.isObject = value.kind_ == Kind::Object;
            if (container.isObject)
                container.members = *value.asObject();
            else
                container.elements = *value.asArray();
            container.nextMember = container.members.cbegin();
            out += container.isObject ? QStringLiteral("{\n") : QStringLiteral("[\n");
            open.push_back(std::move(container));
            return;
        }
        }
    };
    // A negative level from the caller counts as 0.
    writeValue(*this, qMax(0, level));
    while (!open.empty()) {
        OpenContainer& top = open.back();
        // An empty container is done on its first turn and comes out as its two brackets with an
        // empty line between them.
        if (top.done()) {
            out += QLatin1Char('\n');
            appendIndent(out, indent, top.level);
            out += top.isObject ? QLatin1Char('}') : QLatin1Char(']');
            open.pop_back();
            continue;
        }
        // The separator goes before each member except the first, so no comma follows the last
        // one.
        if (top.written++ > 0)
            out += QStringLiteral(",\n");
        appendIndent(out, indent, top.level);
        // Two fixed spaces on top of `indent`: with the default indent, a container at level 1 has
        // its members after 4 spaces and its closing bracket after 2.
        out += QStringLiteral("  ");
        const int childLevel = top.level + 1;
        if (top.isObject) {
            const auto member = top.nextMember++;
            out += QLatin1Char('"') + member.key() + QStringLiteral("\" : ");
            const JSON child = member.value();
            writeValue(child, childLevel); // may grow `open`, so `top` is not used after this
        } else {
            const JSON child = top.elements.at(top.nextElement++);
            writeValue(child, childLevel);
        }
    }
    return out;
}

} // namespace nuvra::api
