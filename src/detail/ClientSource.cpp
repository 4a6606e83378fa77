/*
 * Reads the name and the link out of a status's HTML source, and tells web addresses from others.
 * parse hands the UTF-8 bytes to gumbo, read walks the resulting tree, and the bytes it gathered
 * become the name and the URL.
 */
#include "detail/ClientSource.h"

#include <gumbo.h>

#include <vector>

namespace nuvra::detail {

namespace {

// The text of the source and its last link, parsed with gumbo, which loads nothing the markup
// names (a rich-text document would read a style sheet's or a picture's local file). An explicit
// stack: a source can nest deeply.
void read(const GumboNode* root, QByteArray& text, QByteArray& href) {
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
            text.append(node->v.text.text);
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        if (node->type == GUMBO_NODE_ELEMENT) {
            const GumboTag tag = node->v.element.tag;
            // Skipped with everything below them, so that their text does not end up in the
            // client's name.
            if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TITLE)
                continue;
            // A later link replaces an earlier one, but an empty href leaves the earlier one
            // standing.
            if (tag == GUMBO_TAG_A)
                if (const GumboAttribute* link = gumbo_get_attribute(&node->v.element.attributes, "href");
                    link && *link->value)
                    href = link->value;
        }
        const GumboVector& children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        // Pushed last to first, so the first child is popped first and the text comes out in
        // document order.
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
}

} // namespace

ClientSource ClientSource::parse(const QString& source) {
    ClientSource client;
    if (source.trimmed().isEmpty())
        return client;
    const QByteArray utf8 = source.toUtf8();
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    if (!output)
        return client;
    QByteArray text;
    QByteArray href;
    read(output->document, text, href);
    // The tree can go here because text and href hold their own copies of its bytes.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    // Runs of white space become one space and the ends are cut.
    client.name = QString::fromUtf8(text).simplified();
    // Strict mode leaves the URL invalid when the address is malformed, where Qt's default would
    // try to repair it.
    if (!href.isEmpty())
        client.url = QUrl(QString::fromUtf8(href).trimmed(), QUrl::StrictMode);
    return client;
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // The host is asked for as well, since "https:/path" has a web scheme but names no server.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace nuvra::detail
