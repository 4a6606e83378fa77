/*
 * Puts a sideways strip of media tiles inside one table row. setEntities() stores the media and
 * reloads the strip, which then asks this cell for its tiles; a tap leaves through the
 * didSelectEntity callback as a plain index. The tiles are drawn from the cell's own copy of the
 * media, so the caller's list may change meanwhile.
 */
#include "users/UserMediaTableCellView.h"

#include "kit/CollectionViewGridLayout.h"
#include "users/MediaPreviewCell.h"

namespace nuvra::users {

namespace {

// Whose the medium is: the retweeted status's author for a retweet.
QString authorOf(const model::Status& status) {
    const model::Status shown = status.retweetedStatus() ? status.retweetedStatus() : status;
    // A status without a user gives an empty name.
    return shown.user() ? shown.user().screenName() : QString();
}

} // namespace

UserMediaTableCellView::UserMediaTableCellView() : kit::TableViewCell(QString(kIdentifier)) {
    auto layout = std::make_unique<kit::CollectionViewGridLayout>();
    layout->setScrollDirection(Qt::Horizontal);
    layout->setItemSize(QSizeF(kPreviewHeight, kPreviewHeight));
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setSectionInset(QMarginsF(kSideInset, 0, kSideInset, 0));
    collection_ = new kit::CollectionView(std::move(layout), this);
    collection_->setAccessibleName(tr("Recent media"));
    setAccessibleName(tr("Recent media"));
    collection_->registerCell(QString(MediaPreviewCell::kIdentifier), [] { return new MediaPreviewCell(); });
    collection_->setDataSource(this);
    collection_->setDelegate(this);
    collection_->setFrameShape(QFrame::NoFrame);
    collection_->setAutoFillBackground(false);
    collection_->viewport()->setAutoFillBackground(false);
}

UserMediaTableCellView::~UserMediaTableCellView() {
    // The strip's tiles are asked for by the strip: it goes before the entities.
    delete collection_;
    collection_ = nullptr;
}

void UserMediaTableCellView::setEntities(const std::vector<ProfileMedia>& entities) {
    entities_ = entities;
    collection_->reloadData();
}

int UserMediaTableCellView::preferredHeight(int) const {
    // The 16 points are the 8 above and 8 below the strip that resizeEvent() leaves, so both must
    // change together.
    return kPreviewHeight + 16;
}

void UserMediaTableCellView::resizeEvent(QResizeEvent*) {
    // At the preferred height of 116 the strip gets exactly 100. In a cell only 60 high it still
    // gets 100 rather than 44, so the tiles keep their size and are cut off instead.
    collection_->setGeometry(0, 8, width(), std::max(kPreviewHeight, height() - 16));
}

int UserMediaTableCellView::numberOfItems(const kit::CollectionView&, int) const {
    // Before the first setEntities() there is no list at all, which counts as zero tiles.
    return entities_ ? int(entities_->size()) : 0;
}

kit::CollectionViewCell* UserMediaTableCellView::cellForItem(kit::CollectionView& view, kit::IndexPath path) {
    auto* cell = static_cast<MediaPreviewCell*>(view.dequeueReusableCell(QString(MediaPreviewCell::kIdentifier)));
    if (entities_ && path.row < int(entities_->size()))
        cell->configure(entities_->at(size_t(path.row)).first,
                        status::StatusMediaView::spokenName(entities_->at(size_t(path.row)).first, path.row,
                                                            int(entities_->size()),
                                                            authorOf(entities_->at(size_t(path.row)).second)));
    return cell;
}

void UserMediaTableCellView::didSelectItem(kit::CollectionView& view, kit::IndexPath path) {
    view.selectItem(std::nullopt);
    // The index goes out unchecked; the receiver compares it with its own list.
    if (didSelectEntity)
        didSelectEntity(path.row);
}

} // namespace nuvra::users
