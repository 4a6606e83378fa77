/*
 * Turns the two lists of swipe actions into compact JSON and back, and supplies the default pair.
 * Encoding and decoding share two key names and the stored action names, so both sides must change
 * together. Decoding is all or nothing: a fault in either list gives none for the whole value.
 */
#include "settings/SwipeGestures.h"

#include "settings/JsonReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nuvra::settings {

namespace {

QJsonArray encodeActions(const QList<StatusAction>& actions) {
    QJsonArray array;
    for (StatusAction action : actions)
        array.append(statusActionName(action));
    return array;
}

// A missing key arrives as an undefined value, which is no array, so it fails like a wrong type.
// An empty array passes as an empty list; order and duplicates are kept.
std::optional<QList<StatusAction>> decodeActions(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    QList<StatusAction> actions;
    for (const QJsonValue& element : value.toArray()) {
        const auto action = element.isString() ? statusActionFromName(element.toString()) : std::nullopt;
        if (!action)
            return std::nullopt;
        actions.append(*action);
    }
    return actions;
}

} // namespace

const SwipeGestures& SwipeGestures::builtIn() {
    static const SwipeGestures kGestures{{StatusAction::reply, StatusAction::quote},
                                         {StatusAction::like, StatusAction::retweet, StatusAction::bookmark}};
    return kGestures;
}

QByteArray SwipeGestures::encode() const {
    // QJsonObject sorts its keys, so the left list comes first in the text whatever the order
    // here.
    const QJsonObject object{{QStringLiteral("rightSwipeActions"), encodeActions(rightSwipeActions)},
                             {QStringLiteral("leftSwipeActions"), encodeActions(leftSwipeActions)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SwipeGestures> SwipeGestures::decode(const QByteArray& data) {
    const auto object = JsonReading::object(data);
    if (!object)
        return std::nullopt;
    auto right = decodeActions(object->value(QLatin1String("rightSwipeActions")));
    auto left = decodeActions(object->value(QLatin1String("leftSwipeActions")));
    if (!right || !left)
        return std::nullopt;
    // Filled by position: right before left, as the struct declares them.
    return SwipeGestures{std::move(*right), std::move(*left)};
}

} // namespace nuvra::settings
