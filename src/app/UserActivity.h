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
inline const QString kMain = QStringLiteral("it.orbeck.ios.nuvra.main");
inline const QString kCompose = QStringLiteral("it.orbeck.ios.nuvra.compose");
inline const QString kSettings = QStringLiteral("it.orbeck.ios.nuvra.settings");
inline const QString kGallery = QStringLiteral("it.orbeck.ios.nuvra.gallery");
inline const QString kColumn = QStringLiteral("it.orbeck.ios.nuvra.column");
} // namespace ActivityTypes

namespace ActivityKeys {
inline const QString kAccountId = QStringLiteral("account_id");
inline const QString kInitialText = QStringLiteral("initialText");
inline const QString kInReplyToId = QStringLiteral("inReplyToId");
inline const QString kQuotingId = QStringLiteral("quotingId");
inline const QString kInitialImage = QStringLiteral("initialImage");
// The draft a compose window keeps of what is written in it: its creation time, in milliseconds
// since 1970 (UTC).
inline const QString kKeptDraft = QStringLiteral("keptDraft");
// Under objects: the model::Status replied to and the one quoted.
inline const QString kInReplyTo = QStringLiteral("inReplyTo");
inline const QString kQuoting = QStringLiteral("quoting");
inline const QString kVideoUrl = QStringLiteral("video_url");
inline const QString kIsGif = QStringLiteral("is_gif");
inline const QString kEntities = QStringLiteral("entities");
inline const QString kPosition = QStringLiteral("position");
inline const QString kColumnType = QStringLiteral("column_type");
inline const QString kListId = QStringLiteral("list_id");
inline const QString kSearchId = QStringLiteral("search_id");
// The query whose results a column window shows above its root.
inline const QString kSearchQuery = QStringLiteral("search_query");
} // namespace ActivityKeys

// Where scene requests go. The shell installs its handler at launch; screens and layouts below the
// shell only call requestSceneActivation. Main thread only.
using SceneActivationHandler = std::function<void(const UserActivity&)>;
void setSceneActivationHandler(SceneActivationHandler handler);
// Hands the activity to the installed handler; without one the request is dropped (and logged).
void requestSceneActivation(const UserActivity& activity);

} // namespace nuvra::app
