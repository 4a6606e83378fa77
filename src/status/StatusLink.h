#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace nuvra::status {

// What a link of a status text (or of a profile description) points at, read from the link's
// value exactly as the text holds it. The private "hashtag" and "user" values are not read
// through QUrl: it would lowercase the tag, turn a non-ASCII tag into its ASCII form and read a
// numeric user id as an IPv4 address ("user://12/anna" as host 0.0.0.12).
struct StatusLink {
    enum class Kind { hashtag, user, web };

    Kind kind = Kind::web;
    // The value as the text holds it.
    QString value;
    // hashtag: the tag without "#", case and script kept; may be empty.
    QString tag;
    // user: the id (the part before the first slash) and the screen name (the last path
    // component); either may be empty.
    QString userId;
    QString screenName;
    // web: the address, parsed strictly; absolute.
    QUrl url;

    // The link of a value: "hashtag://" + tag, "user://" + id + "/" + screen name, or any other
    // absolute address. None for an empty value or one that is not a valid absolute address.
    static std::optional<StatusLink> fromValue(const QString& value);

    // A hashtag with a tag, a user with both an id and a screen name; always true for web links.
    bool isComplete() const;

    bool operator==(const StatusLink& other) const = default;
};

} // namespace nuvra::status
