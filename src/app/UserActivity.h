#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace nuvra::app {

// A request for a window: its kind (the activity type) and what the new window needs to know (the
// user info). Code that wants a window never builds one: it describes it as an activity and asks the
// application to activate a new scene with it; the shell picks the window kind from the type.
struct UserActivity {
    QString activityType;
    QVariantMap userInfo;
    // What only this running process can hand over: objects the new window needs as the requester
    // saw them (a status that is in no store). Never written with the restoration state, so a
    // window must also make do with its user info alone.
    QVariantMap objects = {};

    friend bool operator==(const UserActivity&, const UserActivity&) = default;
};

namespace ActivityTypes {
inline const QString main = QStringLiteral("it.orbeck.ios.nuvra.main");
inline const QString compose = QStringLiteral("it.orbeck.ios.nuvra.compose");
inline const QString settings = QStringLiteral("it.orbeck.ios.nuvra.settings");
inline const QString gallery = QStringLiteral("it.orbeck.ios.nuvra.gallery");
inline const QString column = QStringLiteral("it.orbeck.ios.nuvra.column");
} // namespace ActivityTypes

namespace ActivityKeys {
inline const QString accountId = QStringLiteral("account_id");
inline const QString initialText = QStringLiteral("initialText");
inline const QString inReplyToId = QStringLiteral("inReplyToId");
inline const QString quotingId = QStringLiteral("quotingId");
inline const QString initialImage = QStringLiteral("initialImage");
// The draft a compose window keeps of what is written in it: its creation time, in milliseconds
// since 1970 (UTC).
inline const QString keptDraft = QStringLiteral("keptDraft");
// Under objects: the model::Status replied to and the one quoted.
inline const QString inReplyTo = QStringLiteral("inReplyTo");
inline const QString quoting = QStringLiteral("quoting");
inline const QString videoUrl = QStringLiteral("video_url");
inline const QString isGif = QStringLiteral("is_gif");
inline const QString entities = QStringLiteral("entities");
inline const QString position = QStringLiteral("position");
inline const QString columnType = QStringLiteral("column_type");
inline const QString listId = QStringLiteral("list_id");
inline const QString searchId = QStringLiteral("search_id");
// The query whose results a column window shows above its root.
inline const QString searchQuery = QStringLiteral("search_query");
} // namespace ActivityKeys

// Where scene requests go. The shell installs its handler at launch; screens and layouts below the
// shell only call requestSceneActivation. Main thread only.
using SceneActivationHandler = std::function<void(const UserActivity&)>;
void setSceneActivationHandler(SceneActivationHandler handler);
// Hands the activity to the installed handler; without one the request is dropped (and logged).
void requestSceneActivation(const UserActivity& activity);

} // namespace nuvra::app
