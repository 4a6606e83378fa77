#include "compose/GifSearchViewController.h"

#include "app/Theme.h"
#include "kit/Icons.h"
#include "kit/ImageView.h"
#include "kit/NavigationItem.h"
#include "kit/SearchBar.h"
#include "kit/FocusRing.h"

#include <QGridLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nuvra::compose {

GifSearchViewController::GifSearchViewController(QWidget* parent)
    : QWidget(parent),
      settings_(GifSearchSettings::current()),
      network_(new QNetworkAccessManager(this)),
      searchBar_(new kit::SearchBar(this)),
      closeButton_(new QPushButton(tr("Close"), this)),
      attribution_(new QLabel(this)),
      scroll_(new QScrollArea(this)),
      grid_(new QWidget),
      gridLayout_(new QGridLayout(grid_)),
      empty_(new QLabel(tr("No GIFs"), this)) {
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
    gridLayout_->setContentsMargins(8, 8, 8, 8);
    gridLayout_->setSpacing(8);
    gridLayout_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(grid_);
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_, 1);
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
    registerForThemeChanges();
    if (settings_.isAvailable())
        request(trendingGifsUrl(settings_));
}

GifSearchViewController::~GifSearchViewController() {
    if (reply_)
        reply_->abort();
}

bool GifSearchViewController::isAvailable() {
    return GifSearchSettings::current().isAvailable();
}

bool GifSearchViewController::isLoading() const {
    return reply_ != nullptr;
}

void GifSearchViewController::search(const QString& query) {
    if (const auto url = searchGifsUrl(settings_, query))
        request(*url);
}

void GifSearchViewController::request(const QUrl& url) {
    if (reply_) {
        QNetworkReply* old = reply_;
        reply_ = nullptr;
        old->abort();
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != reply_)
            return; // a later search replaced it
        reply_ = nullptr;
        if (reply->error() != QNetworkReply::NoError)
            return;
        if (const std::optional<QList<Gif>> gifs = parseGifReply(reply->readAll()))
            showGifs(*gifs);
    });
}

void GifSearchViewController::showGifs(const QList<Gif>& gifs) {
    gifs_ = gifs;
    for (QPushButton* cell : std::as_const(cells_))
        cell->deleteLater();
    cells_.clear();
    const int side = std::max(80, (scroll_->viewport()->width() - 8 * 3) / 2);
    for (int i = 0; i < gifs.size(); ++i) {
        const Gif& gif = gifs[i];
        auto* cell = new QPushButton(grid_);
        cell->setFlat(true);
        cell->setAccessibleName(tr("GIF %1").arg(i + 1));
        cell->setCursor(Qt::PointingHandCursor);
        const int height = std::max(40, side * gif.size.height() / std::max(1, gif.size.width()));
        cell->setFixedSize(side, height);
        auto* image = new kit::ImageView(cell);
        image->setGeometry(cell->rect());
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setContentMode(kit::ImageView::ContentMode::AspectFill);
        image->setImageUrl(gif.url);
        connect(cell, &QPushButton::clicked, this, [this, i] { pick(i); });
        gridLayout_->addWidget(cell, i / 2, i % 2);
        cells_.append(cell);
    }
    empty_->setVisible(gifs.isEmpty());
    scroll_->setVisible(!gifs.isEmpty());
    emit resultsChanged();
}

void GifSearchViewController::pick(int index) {
    if (index < 0 || index >= gifs_.size())
        return;
    const Gif gif = gifs_[index];
    const auto select = didSelectGif;
    searchBar_->endEditing();
    close();
    if (select)
        select(gif);
}

void GifSearchViewController::close() {
    if (reply_)
        reply_->abort();
    if (QWidget* w = window(); w && w != this)
        w->close();
}

void GifSearchViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.secondaryBackground());
    p.setColor(QPalette::WindowText, theme.primaryTextColor());
    setPalette(p);
    setAutoFillBackground(true);
    const bool dark = theme.mainBackground().lightnessF() < 0.5;
    attribution_->setPixmap(
        kit::Icons::icon(dark ? QStringLiteral("Giphy Dark") : QStringLiteral("Giphy Light")).pixmap(QSize(120, 24)));
}

} // namespace nuvra::compose
