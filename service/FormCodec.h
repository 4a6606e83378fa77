#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace nuvra::service {

using ParamList = QList<QPair<QString, QString>>;

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    QString fileName;
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray data;
};

namespace FormCodec {

// RFC 3986 percent-encoding: only ALPHA, DIGIT, "-", ".", "_", "~" stay bare.
QByteArray percentEncode(const QString& text);
// Decodes %XX escapes; with plusIsSpace a "+" becomes a space (form encoding).
QString percentDecode(const QByteArray& text, bool plusIsSpace = true);
// Splits a query or form body into decoded (name, value) pairs, in order.
ParamList parseForm(const QByteArray& text);
// First value of `name`, or a null string.
QString value(const ParamList& params, const QString& name);
bool has(const ParamList& params, const QString& name);

// Parses a multipart/form-data body; returns false when the body does not follow the boundary.
bool parseMultipart(const QByteArray& contentType, const QByteArray& body, QList<MultipartPart>& parts);

} // namespace FormCodec

} // namespace nuvra::service

// namespace FormCodec
