// The composer's mention suggestions: stored users whose screen names contain what is typed after "@".
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "compose_screens/MentionSuggestions.h"
#include "compose_screens/UserSuggestionView.h"

namespace nuvra::compose_screens {

void ComposeViewController::updateUserSuggestions() {
    const QTextCursor cursor = composeField_->textCursor();
    const std::optional<MentionAtCaret> mention =
        mentionAtSelection(text(), cursor.selectionStart(), cursor.selectionEnd());
    if (!mention) {
        userSuggestionView_->setVisible(false);
        return;
    }
    const QList<model::User> users = suggestedUsers(account_.id(), mention->typed);
    if (users.isEmpty()) {
        userSuggestionView_->setVisible(false);
        return;
    }
    userSuggestionView_->setSuggestions(users, mention->start, mention->length);
    userSuggestionView_->setVisible(true);
}

void ComposeViewController::insertSuggestion(const model::User& user, int start, int length) {
    QString updated = text();
    updated.replace(start, length, QLatin1Char('@') + user.screenName() + QLatin1Char(' '));
    composeField_->setPlainText(updated);
    QTextCursor cursor = composeField_->textCursor();
    cursor.setPosition(int(start + user.screenName().size() + 2));
    composeField_->setTextCursor(cursor);
    userSuggestionView_->clearSuggestions();
    userSuggestionView_->setVisible(false);
    composeField_->setFocus();
}

} // namespace nuvra::compose_screens
