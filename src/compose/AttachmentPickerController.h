#pragma once

#include "app/ResponderTheme.h"
#include "compose/Attachment.h"
#include "compose/AttachmentViewCell.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace nuvra::kit {
class LocalImageDataLoader;
}

namespace nuvra::compose {

// One item of the user's pictures: a photo, an animated GIF or a video file. Its id is its path.
struct LibraryItem {
    QString path;
    AttachmentType type = AttachmentType::image;
};

struct PickedItem {
    QString path; // also the item's id
    AttachmentType type = AttachmentType::image;
};

// A grid of the user's pictures folder (photos, GIFs, videos; oldest first) to pick media from:
// up to maxAttachments photos, or one GIF, or one video, which must be the first pick. Photos are
// delivered as they are picked and taken back when deselected; a GIF or a video closes the picker.
// The keys work it as the pointer does: the arrows move between the tiles, Space picks or
// unpicks the one with the focus, Return is Done. Each tile reads as what it is (a picture, a
// GIF, a video and its length) and when it was made, and says how many are picked.
class AttachmentPickerController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    AttachmentPickerController(const QList<LibraryItem>& items, int maxAttachments = 4, QWidget* parent = nullptr);

    // The pictures, GIFs and videos directly in the folder, oldest first.
    static QList<LibraryItem> libraryItems(const QString& folder);
    static AttachmentType typeOf(const QString& path);

    std::function<void(const PickedItem&)> didPick;
    std::function<void(const QString& id)> didUnpick;

    // A GIF or a video may be picked only into an empty composition.
    void setAllowsGifAndVideo(bool allows) { allowsGifAndVideo_ = allows; }

    QString title() const { return title_; }
    const QList<LibraryItem>& items() const { return items_; }
    QList<AttachmentViewCell*> cells() const { return cells_; }
    QPushButton* doneButton() const { return doneButton_; }
    bool canSelect(int index) const;
    void toggle(int index);
    void close();

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTitle();
    // What a screen reader says of the tile: its kind, a video's length once known, its date.
    void nameCell(int index);
    void focusCell(int index);
    // The video's first picture as its thumbnail and its length as its badge, read off the main thread.
    void showVideoFacts(AttachmentViewCell* cell, const QString& path);

    QList<LibraryItem> items_;
    QList<bool> selected_;
    QList<AttachmentViewCell*> cells_;
    QList<std::optional<double>> durations_;
    int maxAttachments_;
    int currentSelectionCount_ = 0;
    bool didSelectVideo_ = false;
    bool allowsGifAndVideo_ = true;
    QString title_;
    QLabel* titleLabel_;
    QPushButton* doneButton_;
    QScrollArea* scroll_;
    std::shared_ptr<kit::LocalImageDataLoader> loader_;
};

} // namespace nuvra::compose
