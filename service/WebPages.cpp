/*
 * Answers a fixed set of paths with replies built in memory. The path is compared with one page
 * after another; the HTML cases share a helper that sets the content type, and the plain titled
 * ones a second helper that builds the markup. Nothing is kept between calls, so the same path
 * gives the same reply.
 */
#include "WebPages.h"

namespace nuvra::service {

namespace {

HttpResponse html(const QByteArray& body) {
    HttpResponse response;
    response.setHeader("Content-Type", "text/html; charset=utf-8");
    response.body = body;
    return response;
}

// Puts the title into the markup as it stands, twice, so callers pass UTF-8 bytes with HTML
// special characters already escaped.
QByteArray titled(const QByteArray& title) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head>\n<body><h1>" +
           title + "</h1><p>A page of the local service.</p></body></html>\n";
}

} // namespace

std::optional<HttpResponse> webPage(const QByteArray& path) {
    if (path == "/pages/article.html")
        return html(titled("How Lists Stay Fast"));
    // A reader has to decode both the UTF-8 bytes and the &amp; entity to get this title right.
    if (path == "/pages/cafe.html")
        return html(titled("Caf\xc3\xa9 &amp; Cr\xc3\xa8me \xe2\x80\x94 the menu"));
    if (path == "/pages/slow.html") {
        HttpResponse response = html(titled("A Page That Takes Its Time"));
        response.delayMs = 1500;
        return response;
    }
    if (path == "/pages/failing.html") {
        // The error page has a title too, so only the status tells a reader not to use it.
        HttpResponse response = html("<html><head><title>Internal Server Error</title></head></html>");
        response.status = 500;
        return response;
    }
    if (path == "/pages/untitled.html")
        return html("<!DOCTYPE html>\n<html><head></head><body><p>No title here.</p></body></html>\n");
    if (path == "/pages/picture.png") {
        HttpResponse response;
        response.setHeader("Content-Type", "image/png");
        response.body = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                                            "1f15c4890000000d49444154789c63f8ffff3f0005fe02fea7d6a4"
                                            "0000000049454e44ae426082");
        return response;
    }
    // Has to follow the exact matches: the prefix fits their paths too and would turn them into
    // 404 replies.
    if (path.startsWith("/pages/")) {
        HttpResponse response = html("<html><head><title>Not Found</title></head></html>");
        response.status = 404;
        return response;
    }
    return std::nullopt;
}

} // namespace nuvra::service
