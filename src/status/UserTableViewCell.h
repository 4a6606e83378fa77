#pragma once

#include "app/ResponderTheme.h"
#include "model/User.h"
#include "kit/RichTextView.h"
#include "kit/TableViewCell.h"
#include "status/AvatarView.h"
#include "status/ElidedLabel.h"
#include "status/StatusLink.h"
#include "status/WeakDelegate.h"

#include <QLabel>

namespace nuvra::status {

class UserTableViewCellDelegate {
public:
    virtual ~UserTableViewCellDelegate() = default;
    virtual void didSelectLink(const StatusLink& link) = 0;
    virtual void didLongPressLink(const StatusLink& link, QWidget* view, const QPoint& point) = 0;
};

// The row of one user in the user lists: avatar, name, "@" screen name, the profile description
// with links and the follower count. Description links go to the delegate; the row's own taps are
// the table's.
class UserTableViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kReuseIdentifierName{"UserTableViewCell"};

    explicit UserTableViewCell(const QString& reuseIdentifier = QString(kReuseIdentifierName),
                               QWidget* parent = nullptr);

    // Held weakly: a delegate that is a QObject reads as none once it is gone.
    void setDelegate(UserTableViewCellDelegate* delegate) { delegate_.set(delegate); }
    UserTableViewCellDelegate* delegate() const { return delegate_.get(); }

    void configure(const model::User& user);
    // "One follower", "No followers", or the count in the locale's digits and " followers".
    static QString followersText(qint64 count, const QLocale& locale);

    AvatarView* avatar;
    ElidedLabel* name;
    ElidedLabel* screenName;
    QLabel* followersCount;
    kit::RichTextView* desc;

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Frames {
        QRect avatar, name, screenName, desc, followers;
        int height;
    };
    Frames framesFor(int width) const;

    WeakDelegate<UserTableViewCellDelegate> delegate_;
    kit::TextAttributes descAttributes_;
};

} // namespace nuvra::status
