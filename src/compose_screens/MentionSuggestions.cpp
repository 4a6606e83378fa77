/*
 * Finds the mention that a selection lies in and looks up stored users for the name typed there.
 */
#include "compose_screens/MentionSuggestions.h"

#include "model/AccountRows.h"
#include "platform/TweetTextExtractor.h"
#include "store/Realm.h"

namespace nuvra::compose_screens {

std::optional<MentionAtCaret> mentionAtSelection(const QString& text, int selectionStart, int selectionEnd) {
    const platform::TweetTextExtractor extractor;
    for (const auto& entity : extractor.extractMentionedScreenNamesWithIndices(text)) {
        const int start = int(entity.start);
        const int end = int(entity.end);
        // In "hi @ann" the mention has start 3 and end 7, so a caret from 3 to 7 gives length 4
        // and typed "ann".
        if (selectionStart >= start && selectionEnd <= end)
            return MentionAtCaret{start, end - start, text.mid(start + 1, end - start - 1)};
    }
    return std::nullopt;
}

QList<model::User> suggestedUsers(const QString& accountId, const QString& typed) {
    QList<model::User> users;
    store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return users;
    const store::Results matches = model::AccountFollowing::usersMatching(*realm, accountId, typed);
    // At most 50 users are built, however many match; a store that does not open gives an empty
    // list.
    const qsizetype shown = std::min<qsizetype>(matches.count(), 50);
    for (qsizetype i = 0; i < shown; ++i)
        users.append(model::User(matches.at(i)));
    return users;
}

} // namespace nuvra::compose_screens
