#include "timelines/PageTitle.h"

#include <QStringDecoder>

#include <gumbo.h>

#include <vector>

namespace nuvra::timelines {

namespace {

void collectText(const GumboNode* node, QByteArray& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        out.append(node->v.text.text);
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        collectText(static_cast<const GumboNode*>(children.data[i]), out);
}

// The first title element in document order (an explicit stack: pages can nest deeply).
const GumboNode* firstTitle(const GumboNode* root) {
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_TITLE)
            return node;
        const GumboVector& children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
    return nullptr;
}

} // namespace

std::optional<QString> pageTitle(const QByteArray& utf8Html) {
    GumboOutput* output =
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8Html.constData(), size_t(utf8Html.size()));
    if (!output)
        return std::nullopt;
    std::optional<QString> title;
    if (const GumboNode* node = firstTitle(output->document)) {
        QByteArray text;
        collectText(node, text);
        const QString simplified = QString::fromUtf8(text).simplified();
        if (!simplified.isEmpty())
            title = simplified;
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return title;
}

std::optional<QString> decodeUtf8(QByteArray bytes, bool truncated) {
    if (truncated) {
        // Walk back over continuation bytes to the last lead byte; drop it when its character
        // needs more bytes than are left.
        qsizetype lead = bytes.size() - 1;
        int continuation = 0;
        while (lead >= 0 && continuation < 3 && (uchar(bytes.at(lead)) & 0xC0) == 0x80) {
            --lead;
            ++continuation;
        }
        if (lead >= 0) {
            const uchar c = uchar(bytes.at(lead));
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (length > continuation + 1)
                bytes.truncate(lead);
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace nuvra::timelines
