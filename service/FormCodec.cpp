#include "FormCodec.h"

namespace nuvra::service {

namespace FormCodec {

QByteArray percentEncode(const QString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out.append(c);
        } else {
            out.append('%');
            out.append(kHex[b >> 4]);
            out.append(kHex[b & 15]);
        }
    }
    return out;
}

QString percentDecode(const QByteArray& text, bool plusIsSpace) {
    QByteArray out;
    out.reserve(text.size());
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(plusIsSpace && c == '+' ? ' ' : c);
    }
    return QString::fromUtf8(out);
}

ParamList parseForm(const QByteArray& text) {
    ParamList params;
    if (text.isEmpty())
        return params;
    for (const QByteArray& pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray val = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        params.append({percentDecode(name), percentDecode(val)});
    }
    return params;
}

QString value(const ParamList& params, const QString& name) {
    for (const auto& p : params)
        if (p.first == name)
            return p.second.isNull() ? QStringLiteral("") : p.second;
    return {};
}

bool has(const ParamList& params, const QString& name) {
    for (const auto& p : params)
        if (p.first == name)
            return true;
    return false;
}

namespace {

QByteArray attribute(const QByteArray& header, const QByteArray& name, bool* found) {
    // Looks for name="value" or name=value in a header such as Content-Disposition.
    qsizetype pos = 0;
    *found = false;
    while ((pos = header.indexOf(name + '=', pos)) >= 0) {
        const bool boundaryOk = pos == 0 || header[pos - 1] == ' ' || header[pos - 1] == ';';
        pos += name.size() + 1;
        if (!boundaryOk)
            continue;
        *found = true;
        if (pos < header.size() && header[pos] == '"') {
            const qsizetype end = header.indexOf('"', pos + 1);
            return header.mid(pos + 1, end < 0 ? -1 : end - pos - 1);
        }
        qsizetype end = header.indexOf(';', pos);
        return header.mid(pos, end < 0 ? -1 : end - pos).trimmed();
    }
    return {};
}

} // namespace

bool parseMultipart(const QByteArray& contentType, const QByteArray& body, QList<MultipartPart>& parts) {
    bool found = false;
    const QByteArray boundary = attribute(contentType, "boundary", &found);
    if (!found || boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return false;
    for (;;) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return true; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            return false;
        MultipartPart part;
        part.contentType = "text/plain";
        for (const QByteArray& line : body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                bool nameFound = false;
                part.name = QString::fromUtf8(attribute(value, "name", &nameFound));
                part.fileName = QString::fromUtf8(attribute(value, "filename", &part.hasFileName));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headerEnd + 4;
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return false;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        pos = next + 2;
    }
}

} // namespace FormCodec

} // namespace nuvra::service

// namespace FormCodec
