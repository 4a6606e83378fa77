// The composer's mention suggestions: stored users whose screen names contain what is typed after "@".
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "compose_screens/MentionSuggestions.h"
#include "compose_screens/UserSuggestionView.h"

#include <QScopedValueRollback>

namespace nuvra::compose_screens {

void ComposeViewController::updateUserSuggestions() {
    if (insertingSuggestion_)
        return;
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

void ComposeViewController::insertSuggestion(model::User user, int start, int length) {
    const QString mention = QLatin1Char('@') + user.screenName() + QLatin1Char(' ');
    QString updated = text();
    updated.replace(start, length, mention);
    {
        // The suggestions stay as they are until the pick is done: it is their click that runs here.
        const QScopedValueRollback inserting(insertingSuggestion_, true);
        composeField_->setPlainText(updated);
        QTextCursor cursor = composeField_->textCursor();
        cursor.setPosition(int(start + mention.size()));
        composeField_->setTextCursor(cursor);
    }
    userSuggestionView_->clearSuggestions();
    userSuggestionView_->setVisible(false);
    composeField_->setFocus();
}

} // namespace nuvra::compose_screens
