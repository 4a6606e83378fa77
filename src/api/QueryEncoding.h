#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace nuvra::api {

// A request's parameters: names to texts, integers, floating numbers or Booleans.
using Parameters = QVariantMap;

namespace Query {

// The percent-encoding of one query key or value: its UTF-8 bytes, every byte outside the RFC 3986
// unreserved set (ASCII letters, digits, "-", ".", "_", "~") written as "%" and two upper-case
// hexadecimal digits. Brackets are encoded too, so a verifier that follows RFC 5849 computes the
// same signature base string.
QString percentEncoded(QStringView text);

// The text form of a parameter value: a text as itself, an integer in decimal, a Boolean as true or
// false, a floating number as its shortest decimal text with ".0" for integral values.
QString parameterText(const QVariant& value);

// name=value pairs joined by "&", names and values percent-encoded. Empty for no parameters.
QString percentEncodedQueryString(const Parameters& parameters);

// name=value pairs joined by "&", nothing encoded.
QString plainQueryString(const Parameters& parameters);

Parameters filtered(const Parameters& parameters, const std::function<bool(const QString&, const QVariant&)>& keep);

// A copy without the entries whose name begins with "oauth_" (case-sensitive).
Parameters withoutOAuthParameters(const Parameters& parameters);

// `left` with every entry of `right` set into it: on equal names the right value wins.
Parameters merged(const Parameters& left, const Parameters& right);

// The URL with an encoded query appended after "?" (or "&" when the URL already holds a "?").
// A trailing "?" of the URL is dropped first; an empty query leaves the URL unchanged.
QUrl appendingQuery(const QUrl& url, const QString& query);

// The percent-decoded value of the first query item of the URL with that exact name; absent for a
// missing name, an item without "=", or a URL without a query.
std::optional<QString> queryValue(const QUrl& url, QStringView name);

} // namespace Query

} // namespace nuvra::api

// namespace Query
