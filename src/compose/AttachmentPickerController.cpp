#include "compose/AttachmentPickerController.h"

#include "app/Theme.h"
#include "compose/AttachmentViewCell.h"
#include "compose/VideoExport.h"
#include "compose/VideoTools.h"
#include "kit/FocusRing.h"
#include "kit/FormattedDuration.h"
#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "kit/ImageView.h"
#include "kit/LocalImageDataLoader.h"
#include "platform/DispatchQueue.h"
#include "platform/Guarded.h"
#include "status/DateTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nuvra::compose {

namespace {
constexpr int kPickerSpacing = 2;
constexpr int kPickerSide = 112;
constexpr int kPickerColumns = 4;

QLabel* badge(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("background: rgba(0,0,0,204); color: white; border-radius: 2px; padding: 2px 3px;"));
    label->adjustSize();
    label->move(parent->width() - 8 - label->width(), parent->height() - 8 - label->height());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

AttachmentType AttachmentPickerController::typeOf(const QString& path) {
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    if (mime == QLatin1String("image/gif"))
        return AttachmentType::gif;
    if (mime.startsWith(QLatin1String("video/")))
        return AttachmentType::video;
    return AttachmentType::image;
}

QList<LibraryItem> AttachmentPickerController::libraryItems(const QString& folder) {
    QList<LibraryItem> items;
    if (folder.isEmpty())
        return items;
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Time | QDir::Reversed);
    const QMimeDatabase mimes;
    for (const QFileInfo& file : files) {
        const QString mime = mimes.mimeTypeForFile(file).name();
        if (!mime.startsWith(QLatin1String("image/")) && !mime.startsWith(QLatin1String("video/")))
            continue;
        items.append({file.absoluteFilePath(), typeOf(file.absoluteFilePath())});
    }
    return items;
}

AttachmentPickerController::AttachmentPickerController(const QList<LibraryItem>& items, int maxAttachments,
                                                       QWidget* parent)
    : QWidget(parent),
      items_(items),
      maxAttachments_(maxAttachments),
      titleLabel_(new QLabel(this)),
      doneButton_(new QPushButton(tr("Done"), this)),
      scroll_(new QScrollArea(this)),
      loader_(std::make_shared<kit::LocalImageDataLoader>(QString())) {
    setObjectName(QStringLiteral("AttachmentPickerController"));
    selected_ = QList<bool>(items.size(), false);
    durations_ = QList<std::optional<double>>(items.size());
    // Return is Done wherever the focus is, also in the sheet that holds the picker.
    doneButton_->setDefault(true);
    kit::FocusRing::attach(doneButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(doneButton_);
    titleLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(titleLabel_, 1);
    bar->addSpacing(doneButton_->sizeHint().width());
    layout->addLayout(bar);
    QScrollArea* scroll = scroll_;
    // Only a holder: the keys go to the tiles.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("pictureGrid"));
    grid->setAccessibleName(tr("Pictures"));
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(kPickerSpacing);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (int i = 0; i < items_.size(); ++i) {
        const LibraryItem& item = items_[i];
        auto* cell = new AttachmentViewCell(kPickerSide, grid);
        // Return is Done, not a second press of the tile.
        cell->setAutoDefault(false);
        cell->setFocusPolicy(Qt::StrongFocus);
        cell->installEventFilter(this);
        kit::FocusRing::attach(cell)->setRadius(2);
        // Its name says what the picture, the badge and the mark show.
        kit::setAccessibleWhole(cell);
        if (item.type != AttachmentType::video && loader_->allowPickedFile(item.path)) {
            kit::ImageRequest request;
            request.loader = loader_;
            request.maxPixelSize = QSize(2 * kPickerSide, 2 * kPickerSide);
            cell->imageView()->setImageUrl(kit::LocalImageDataLoader::urlForFile(item.path), request);
        }
        if (item.type == AttachmentType::gif)
            badge(QStringLiteral("GIF"), cell);
        if (item.type == AttachmentType::video)
            showVideoFacts(cell, item.path);
        connect(cell, &QPushButton::clicked, this, [this, i] { toggle(i); });
        gridLayout->addWidget(cell, i / kPickerColumns, i % kPickerColumns);
        cells_.append(cell);
        nameCell(i);
    }
    scroll->setWidget(grid);
    layout->addWidget(scroll, 1);
    connect(doneButton_, &QPushButton::clicked, this, &AttachmentPickerController::close);
    updateTitle();
    registerForThemeChanges();
}

void AttachmentPickerController::nameCell(int index) {
    const LibraryItem& item = items_[index];
    QStringList parts;
    switch (item.type) {
    case AttachmentType::image: parts << tr("Picture"); break;
    case AttachmentType::gif: parts << tr("GIF"); break;
    case AttachmentType::video: parts << tr("Video"); break;
    }
    if (durations_[index])
        parts << kit::formattedDuration(*durations_[index]);
    parts << status::absoluteDateText(QFileInfo(item.path).lastModified(), QLocale());
    cells_[index]->setAccessibleName(parts.join(QStringLiteral(", ")));
}

void AttachmentPickerController::focusCell(int index) {
    if (index < 0 || index >= cells_.size())
        return;
    cells_[index]->setFocus(Qt::TabFocusReason);
    scroll_->ensureWidgetVisible(cells_[index], 0, 0);
}

bool AttachmentPickerController::eventFilter(QObject* watched, QEvent* event) {
    const int index = event->type() == QEvent::KeyPress ? int(cells_.indexOf(watched)) : -1;
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    const int last = int(cells_.size()) - 1;
    switch (key->key()) {
    case Qt::Key_Left: focusCell(std::max(0, index - 1)); return true;
    case Qt::Key_Right: focusCell(std::min(last, index + 1)); return true;
    case Qt::Key_Up:
        if (index >= kPickerColumns)
            focusCell(index - kPickerColumns);
        return true;
    case Qt::Key_Down:
        if (index + kPickerColumns <= last)
            focusCell(index + kPickerColumns);
        else if (index / kPickerColumns < last / kPickerColumns)
            focusCell(last); // the shorter last row
        return true;
    case Qt::Key_Home: focusCell(0); return true;
    case Qt::Key_End: focusCell(last); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: close(); return true;
    default: return QWidget::eventFilter(watched, event);
    }
}

void AttachmentPickerController::showVideoFacts(AttachmentViewCell* cell, const QString& path) {
    auto show = platform::guarded(cell, [this, cell](const QImage& still, std::optional<double> seconds) {
        if (!still.isNull())
            cell->imageView()->setPixmap(QPixmap::fromImage(still));
        if (seconds) {
            badge(kit::formattedDuration(*seconds), cell)->show();
            if (const int index = int(cells_.indexOf(cell)); index >= 0) {
                durations_[index] = seconds;
                nameCell(index);
            }
        }
    });
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([show, path] {
        VideoToolsModule* tools = videoToolsModule();
        QImage still = tools ? tools->still(path) : QImage();
        if (!still.isNull())
            still = still.scaled(2 * kPickerSide, 2 * kPickerSide, Qt::KeepAspectRatioByExpanding,
                                 Qt::SmoothTransformation);
        const std::optional<double> seconds = videoDuration(path);
        platform::DispatchQueue::main().async([show, still, seconds] { show(still, seconds); });
    });
}

void AttachmentPickerController::updateTitle() {
    if (maxAttachments_ < 2)
        title_ = tr("Select an image or video");
    else if (currentSelectionCount_ == 0)
        title_ = tr("Select images or video");
    else
        title_ = QString::number(currentSelectionCount_) + QStringLiteral(" / ") + QString::number(maxAttachments_);
    titleLabel_->setText(title_);
    setWindowTitle(title_);
    // Said with the tile whose pick changed it.
    const QString count = tr("%n selected", nullptr, currentSelectionCount_);
    for (AttachmentViewCell* cell : std::as_const(cells_))
        cell->setAccessibleDescription(count);
}

bool AttachmentPickerController::canSelect(int index) const {
    if (currentSelectionCount_ == 0)
        return items_[index].type == AttachmentType::image || allowsGifAndVideo_;
    if (didSelectVideo_ || currentSelectionCount_ >= maxAttachments_)
        return false;
    return items_[index].type == AttachmentType::image;
}

void AttachmentPickerController::toggle(int index) {
    if (index < 0 || index >= items_.size())
        return;
    const LibraryItem item = items_[index];
    if (selected_[index]) {
        selected_[index] = false;
        cells_[index]->setChecked(false);
        didSelectVideo_ = false;
        --currentSelectionCount_;
        updateTitle();
        if (item.type == AttachmentType::image && didUnpick)
            didUnpick(item.path);
        return;
    }
    if (!canSelect(index)) {
        cells_[index]->setChecked(false);
        return;
    }
    selected_[index] = true;
    cells_[index]->setChecked(true);
    ++currentSelectionCount_;
    if (item.type == AttachmentType::video)
        didSelectVideo_ = true;
    updateTitle();
    if (didPick)
        didPick({item.path, item.type});
    if (item.type != AttachmentType::image || maxAttachments_ == 1)
        close();
}

void AttachmentPickerController::close() {
    if (QWidget* w = window(); w && w != this)
        w->close();
}

void AttachmentPickerController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.secondaryBackground());
    p.setColor(QPalette::WindowText, theme.primaryTextColor());
    setPalette(p);
    setAutoFillBackground(true);
    for (AttachmentViewCell* cell : std::as_const(cells_))
        cell->applyColors(theme.secondaryBackground(), tint);
}

} // namespace nuvra::compose
