/*
 * Runs GIF searches and shows the results as two columns of tiles that play while in view. Opening
 * the picker requests the trending GIFs and typing requests a search; a new request replaces the
 * one under way, and a good reply rebuilds the tiles. Layout, scrolling, showing and hiding all
 * end in one pass that tells each tile whether it is displayed. A click closes the picker's window
 * and then hands the GIF to the callback. Open pickers are counted, so the last one to go clears
 * the shared preview cache.
 */
#include "compose/GifSearchViewController.h"

#include "app/Theme.h"
#include "compose/GifCellView.h"
#include "compose/GifPreviewCache.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "kit/ScrollIndicatorStyle.h"
#include "kit/SearchBar.h"
#include "kit/FocusRing.h"
#include "platform/HttpFetch.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ReplyDeadline.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace nuvra::compose {

namespace {
constexpr int kInset = 8;
// The largest answer of the GIF service read: a page of results is a few tens of kilobytes.
constexpr qint64 kMaxSearchReplyBytes = 4LL * 1024 * 1024;

// The pickers open now: the copies of the previews go with the last.
int& openPickers() {
    static int count = 0;
    return count;
}
} // namespace

GifSearchViewController::GifSearchViewController(QWidget* parent)
    : QWidget(parent),
      settings_(GifSearchSettings::current()),
      searchBar_(new kit::SearchBar(this)),
      closeButton_(new QPushButton(tr("Close"), this)),
      attribution_(new QLabel(this)),
      scroll_(new QScrollArea(this)),
      grid_(new QWidget),
      empty_(new QLabel(tr("No GIFs"), this)) {
    ++openPickers();
    setObjectName(QStringLiteral("GifSearchViewController"));
    setWindowTitle(tr("Search Gif"));
    kit::NavigationItem::of(this)->setTitle(tr("Search Gif"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(closeButton_);
    attribution_->setFixedSize(120, 24);
    attribution_->setAlignment(Qt::AlignCenter);
    attribution_->setAccessibleName(tr("Powered by GIPHY"));
    bar->addStretch(1);
    bar->addWidget(attribution_);
    bar->addStretch(1);
    layout->addLayout(bar);
    searchBar_->setPlaceholderText(tr("Search GIFs"));
    layout->addWidget(searchBar_);
    // The grid was made without a parent; the scroll area takes ownership of it here.
    scroll_->setWidget(grid_);
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The grid keeps the size that layoutCells() gives it; its height comes from the placed tiles.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The kit's thin indicator, in the theme's colours, as every list has.
    scroll_->verticalScrollBar()->setStyle(kit::ScrollIndicatorStyle::shared());
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_, 1);
    // The label and the scroll area take the same place in the layout, and showGifs() makes just
    // one of them visible.
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setVisible(false);
    layout->addWidget(empty_, 1);
    // The sheet holding this closes by Close or Escape only: Close is never its default button,
    // so Return in the field runs the search again (after a failure, too) instead.
    closeButton_->setAutoDefault(false);
    kit::FocusRing::attach(closeButton_);
    connect(closeButton_, &QPushButton::clicked, this, &GifSearchViewController::close);
    connect(searchBar_, &kit::SearchBar::textEdited, this, &GifSearchViewController::search);
    connect(searchBar_, &kit::SearchBar::searchButtonClicked, this, &GifSearchViewController::search);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &GifSearchViewController::updateDisplayedCells);
    scroll_->viewport()->installEventFilter(this);
    registerForThemeChanges();
    if (settings_.isAvailable())
        request(trendingGifsUrl(settings_));
}

// The tiles are children of the grid and would be deleted with it, but only after this body.
// Deleting them here ends their playback while the files they play from still exist.
GifSearchViewController::~GifSearchViewController() {
    if (fetch_)
        fetch_->abort();
    // The tiles stop and let their downloads go before the copies are deleted.
    qDeleteAll(cells_);
    cells_.clear();
    if (--openPickers() == 0)
        gifPreviewCache().clear();
}

bool GifSearchViewController::isAvailable() {
    return GifSearchSettings::current().isAvailable();
}

bool GifSearchViewController::isLoading() const {
    return fetch_ != nullptr;
}

// A blank query requests nothing, so clearing the field leaves the current results, and a request
// under way, as they are.
void GifSearchViewController::search(const QString& query) {
    if (const auto url = searchGifsUrl(settings_, query))
        request(*url);
}

void GifSearchViewController::request(const QUrl& url) {
    if (fetch_) {
        platform::HttpFetch* old = fetch_;
        // Cleared before the abort, so that if the old request's handler still runs it no longer
        // matches fetch_ and its reply is dropped.
        fetch_ = nullptr;
        old->abort();
    }
    if (!platform::isAllowedNetworkAddress(url))
        return;
    platform::HttpFetch::Options options;
    options.bounds.maxBodyBytes = kMaxSearchReplyBytes;
    options.bounds.idleTimeoutMs = 30000;
    options.bounds.deadlineMs = int(platform::kMediaDeadline.count());
    auto* fetch = new platform::HttpFetch(url, options, this);
    fetch_ = fetch;
    fetch->start([this, fetch] {
        fetch->deleteLater();
        if (fetch != fetch_)
            return; // a later search replaced it
        fetch_ = nullptr;
        const int status = fetch->statusCode();
        // A failed request or a status outside 200 to 299 leaves the tiles of the last good reply
        // in place.
        if (fetch->failure() != platform::HttpFetch::Failure::none || status < 200 || status >= 300)
            return;
        if (const std::optional<QList<Gif>> gifs = parseGifReply(fetch->takeBody()))
            showGifs(*gifs);
    });
}

void GifSearchViewController::showGifs(const QList<Gif>& gifs) {
    // The list and the tiles are replaced together, because each tile's click handler carries an
    // index into this list.
    gifs_ = gifs;
    qDeleteAll(cells_);
    cells_.clear();
    for (int i = 0; i < gifs.size(); ++i) {
        auto* cell = new GifCellView(gifs[i], grid_);
        cell->setAccessibleName(tr("GIF %1").arg(i + 1));
        connect(cell, &QPushButton::clicked, this, [this, i] { pick(i); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        cell->show();
        cells_.append(cell);
    }
    empty_->setVisible(gifs.isEmpty());
    scroll_->setVisible(!gifs.isEmpty());
    // Runs after the scroll area's visibility is set, since the pass at its end lets tiles play
    // only in a visible scroll area.
    layoutCells();
    emit resultsChanged();
}

void GifSearchViewController::layoutCells() {
    layoutPending_ = false;
    const int width = scroll_->viewport()->width();
    // Three insets are taken off, one at each side and one between the columns. A viewport of 320
    // gives (320 - 24) / 2 = 148, with the columns at x = 8 and x = 164.
    const int column = std::max(40, (width - 3 * kInset) / 2);
    std::array<int, 2> bottoms{kInset, kInset};
    for (GifCellView* cell : std::as_const(cells_)) {
        const QSize size = cell->gif().size;
        // The height keeps the GIF's proportions: in a column of 148, a GIF of 200 by 100 is 74
        // high. The floor of 20 keeps a very wide one large enough to click.
        const int height = std::max(20, int(std::lround(double(column) * size.height() / std::max(1, size.width()))));
        // Each tile goes to the column that ends higher, and to the left one on a tie. After a
        // first tile 74 high the left column continues at 8 + 74 + 8 = 90, so the second tile
        // starts the right column at y = 8.
        const int at = bottoms[1] < bottoms[0] ? 1 : 0;
        cell->setGeometry(kInset + at * (column + kInset), bottoms[at], column, height);
        bottoms[at] += height + kInset;
    }
    grid_->resize(width, std::max(bottoms[0], bottoms[1]));
    updateDisplayedCells();
}

void GifSearchViewController::updateDisplayedCells() {
    QWidget* viewport = scroll_->viewport();
    const bool shown = isVisible() && scroll_->isVisible();
    for (GifCellView* cell : std::as_const(cells_)) {
        // The tile's place is taken in viewport coordinates, so the scroll position is already
        // counted in. A tile that shows only in part still counts as displayed.
        const QRect area(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
        cell->setDisplayed(shown && cell->isVisible() && area.intersects(viewport->rect()));
    }
}

// The pending flag is set by the first resize and cleared by layoutCells(), so several resizes
// within one turn queue a single layout.
bool GifSearchViewController::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's width sets the columns' (a scroll bar that comes or goes changes it too); placed
    // on the next turn, once the scroll area has settled.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && !std::exchange(layoutPending_, true))
        QMetaObject::invokeMethod(this, &GifSearchViewController::layoutCells, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void GifSearchViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateDisplayedCells();
}

// Hiding moves no scroll bar, so this call is what stops the tiles of a hidden picker.
void GifSearchViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateDisplayedCells();
}

void GifSearchViewController::pick(int index) {
    if (index < 0 || index >= gifs_.size())
        return;
    // The GIF and the callback are copied before the window closes, so the call below does not
    // depend on the picker or its list still being there.
    const Gif gif = gifs_[index];
    const auto select = didSelectGif;
    searchBar_->endEditing();
    close();
    if (select)
        select(gif);
}

void GifSearchViewController::close() {
    if (fetch_)
        fetch_->abort();
    // Closes the window that holds the picker. A picker that is its own window only has its
    // request ended here.
    if (QWidget* w = window(); w && w != this)
        w->close();
}

void GifSearchViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.secondaryBackground());
    p.setColor(QPalette::WindowText, theme.primaryTextColor());
    setPalette(p);
    setAutoFillBackground(true);
    // Under the scroll indicator too (the search field keeps its own colours).
    kit::setPaletteColors(
        scroll_, {{QPalette::Base, theme.secondaryBackground()}, {QPalette::Window, theme.secondaryBackground()}});
    // The logo follows the lightness of the theme's main background: below one half it is the one
    // for dark themes.
    const bool dark = theme.mainBackground().lightnessF() < 0.5;
    attribution_->setPixmap(
        kit::Icons::icon(dark ? QStringLiteral("Giphy Dark") : QStringLiteral("Giphy Light")).pixmap(QSize(120, 24)));
}

} // namespace nuvra::compose
