#pragma once

#include "model/Bookmark.h"
#include "kit/ImageView.h"
#include "status/StatusTableViewCell.h"
#include "status/SwipableTableViewCell.h"

#include <QLabel>

#include <functional>

namespace nuvra::timeline_screens {

// A bookmarked status: the status row, whose swipe either way removes the bookmark.
class BookmarkStatusTableViewCell : public status::StatusTableViewCell {
    Q_OBJECT
public:
    BookmarkStatusTableViewCell();

    std::function<void()> onMarkAsRead;

    std::vector<Action> leftSwipeActions() const override;
    std::vector<Action> rightSwipeActions() const override;
};

// A bookmarked link: the page's title (the address until it is known) above its host, and the
// page's lead image when it has one. A swipe either way removes the bookmark. Its height is pure
// arithmetic of the width and the texts.
class BookmarkUrlViewCell : public status::SwipableTableViewCell {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentifier{"url_cell"};
    static constexpr int kInset = 12;
    static constexpr int kSpacing = 8;
    static constexpr int kImageSide = 80;

    BookmarkUrlViewCell();

    std::function<void()> onMarkAsRead;

    void configure(const model::BookmarkUrl& url);

    QLabel* title() const { return title_; }
    QLabel* domain() const { return domain_; }
    kit::ImageView* leadImage() const { return leadImage_; }

    std::vector<Action> leftSwipeActions() const override;
    std::vector<Action> rightSwipeActions() const override;
    int preferredHeight(int width) const override;
    void prepareForReuse() override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Frames {
        QRect title, domain, image;
        int height = 0;
    };
    Frames framesFor(int width) const;

    QLabel* title_;
    QLabel* domain_;
    kit::ImageView* leadImage_;
};

// The swipe action of both bookmark cells: the "Mark All Read" symbol, running `run` after the
// row slides back.
status::SwipableTableViewCell::Action removeBookmarkAction(const std::function<void()>& run);

} // namespace nuvra::timeline_screens
