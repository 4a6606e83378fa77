#pragma once

#include "app/ResponderTheme.h"
#include "kit/AttributedText.h"
#include "kit/RichTextView.h"
#include "kit/TableViewCell.h"
#include "model/User.h"
#include "status/StatusLink.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace nuvra::users {

// The first row of a profile: the description with its links, the location and the website, each
// hidden when the user has none. Main thread.
class UserInfoTableCellView : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentifier{"UserInfoTableCellView"};
    UserInfoTableCellView();

    void configure(const model::User& user);

    std::function<void()> onWebsite;
    std::function<void(const status::StatusLink&)> onLink;
    std::function<void(const status::StatusLink&, QWidget*, const QPoint&)> onLongPressLink;

    kit::RichTextView* desc() const { return desc_; }
    QLabel* location() const { return location_; }
    QPushButton* website() const { return website_; }

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The top of each shown row at a width, and the cell's height.
    int layoutFor(int width, bool place) const;

    kit::RichTextView* desc_;
    QLabel* location_;
    QPushButton* website_;
    kit::TextAttributes descAttributes_;
};

} // namespace nuvra::users
