#pragma once

#include "app/ResponderTheme.h"
#include "kit/ImageView.h"
#include "kit/TableViewCell.h"
#include "model/User.h"
#include "status/AvatarView.h"

#include <QDateTime>
#include <QLabel>

#include <optional>

namespace nuvra::detail {

// The header row of a thread: the author's picture, name (with the verified badge), screen name,
// "Posted " and the time of the first tweet, and the count of tweets. Not selectable by look (the
// screen still opens the first tweet when it is clicked). Laid out by hand from fixed sizes.
class ThreadHeaderViewCell : public kit::TableViewCell, public app::ResponderTheme {
public:
    static constexpr int kInset = 12;
    static constexpr int kAvatarSize = 48;
    static constexpr int kBadgeSize = 18;

    explicit ThreadHeaderViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void configure(const model::User& user, const std::optional<QDateTime>& date, int count);

    status::AvatarView* avatar() const { return avatar_; }
    QLabel* name() const { return name_; }
    QLabel* screenName() const { return screenName_; }
    QLabel* timestamp() const { return timestamp_; }
    QLabel* tweetCount() const { return tweetCount_; }
    kit::ImageView* verifiedBadge() const { return verifiedBadge_; }

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    status::AvatarView* avatar_;
    QLabel* name_;
    QLabel* screenName_;
    QLabel* timestamp_;
    QLabel* tweetCount_;
    kit::ImageView* verifiedBadge_;
};

} // namespace nuvra::detail
