#pragma once

#include "model/User.h"

#include <QListWidget>

#include <functional>

namespace nuvra::compose_screens {

// The bar of suggested users above the composer's toolbar while a mention is typed, each with its
// avatar, name and screen name; a click on a suggestion completes the mention. Its data and the mention's range are set and cleared together.
class UserSuggestionView : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    explicit UserSuggestionView(QWidget* parent = nullptr);

    void setSuggestions(const QList<model::User>& users, int start, int length);
    void clearSuggestions();
    const QList<model::User>& suggestions() const { return users_; }
    bool hasRange() const { return start_ >= 0; }
    int rangeStart() const { return start_; }
    int rangeLength() const { return length_; }
    void setColors(const QColor& background, const QColor& text, const QColor& secondary);

    std::function<void(const model::User& user, int start, int length)> didSelectSuggestion;

private:
    // Shows suggestion `i` in its row's cell, making the cell when the row has none.
    void showInCell(int i);
    // The rows past those the bar shows at once, on the event loop's next turn.
    void showTheRest();

    QList<model::User> users_;
    // Rows whose cells show the present suggestions; the rest wait for showTheRest.
    int shown_ = 0;
    bool restPending_ = false;
    int start_ = -1;
    int length_ = 0;
};

} // namespace nuvra::compose_screens
