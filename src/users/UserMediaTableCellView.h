#pragma once

#include "kit/CollectionView.h"
#include "kit/TableViewCell.h"
#include "users/ProfileController.h"

#include <functional>
#include <optional>
#include <vector>

namespace nuvra::users {

// The profile's row of recent media: square tiles of 100 points on a strip that scrolls sideways,
// 12 points in from both ends. A tapped tile calls didSelectEntity with its index. Main thread.
class UserMediaTableCellView : public kit::TableViewCell,
                               public kit::CollectionViewDataSource,
                               public kit::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentifier{"UserMediaTableCellView"};
    static constexpr int kPreviewHeight = 100;
    static constexpr int kSideInset = 12;

    UserMediaTableCellView();
    ~UserMediaTableCellView() override;

    // Sets the tiles and reloads the strip.
    void setEntities(const std::vector<ProfileMedia>& entities);
    std::function<void(int index)> didSelectEntity;

    kit::CollectionView* collection() const { return collection_; }

    int preferredHeight(int width) const override;
    int numberOfItems(const kit::CollectionView& view, int section) const override;
    kit::CollectionViewCell* cellForItem(kit::CollectionView& view, kit::IndexPath path) override;
    void didSelectItem(kit::CollectionView& view, kit::IndexPath path) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    kit::CollectionView* collection_;
    std::optional<std::vector<ProfileMedia>> entities_;
};

} // namespace nuvra::users
