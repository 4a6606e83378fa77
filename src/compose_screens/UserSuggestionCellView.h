#pragma once

#include "model/User.h"

#include <QWidget>

class QLabel;

namespace nuvra::status {
class AvatarView;
}

namespace nuvra::compose_screens {

// One suggested user in the mention bar: the avatar, the name above the middle and the screen name
// below it. Clicks go through to the bar, which picks the suggestion.
class UserSuggestionCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 32;
    static constexpr int kMargin = 8;

    explicit UserSuggestionCellView(QWidget* parent = nullptr);

    void configure(const model::User& user);
    // The width the cell needs for what it shows.
    int preferredWidth() const;

    status::AvatarView* avatarView() const { return avatarView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    status::AvatarView* avatarView_;
    QLabel* name_;
    QLabel* screenName_;
};

} // namespace nuvra::compose_screens
