#pragma once

#include "app/ResponderTheme.h"
#include "compose/GifCellView.h"
#include "compose/GifSearch.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace nuvra::kit {
class SearchBar;
}

namespace nuvra::platform {
class HttpFetch;
}

namespace nuvra::compose {

// Search of the GIF service: trending GIFs when it opens, then the results of each non-blank
// search (as it is typed, and again on Return), in a grid of two columns; a click picks the GIF
// and closes. One request at a time: a new search cancels the one before. A failed request, and a
// reply that is not JSON or holds no GIF list, leave the grid as it was; a reply with an empty list
// shows the empty state. The tiles in the grid's visible area play their previews (GifCellView),
// the others are stopped; when the last open picker goes, gifPreviewCache() is emptied.
class GifSearchViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit GifSearchViewController(QWidget* parent = nullptr);
    ~GifSearchViewController() override;

    // Whether the GIF service is set up (address and key).
    static bool isAvailable();

    std::function<void(const Gif&)> didSelectGif;

    kit::SearchBar* searchBar() const { return searchBar_; }
    QPushButton* closeButton() const { return closeButton_; }
    const QList<Gif>& gifs() const { return gifs_; }
    QList<GifCellView*> cells() const { return cells_; }
    QLabel* emptyLabel() const { return empty_; }
    // Whether a request is awaited.
    bool isLoading() const;
    void search(const QString& query);
    void pick(int index);
    void close();

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    void resultsChanged();

private:
    void request(const QUrl& url);
    void showGifs(const QList<Gif>& gifs);
    // Two columns of the viewport's width with 8 points around and between the tiles, each tile in
    // its GIF's proportions under the shorter column (a waterfall).
    void layoutCells();
    // Tells each tile whether it lies in the grid's visible area now.
    void updateDisplayedCells();

    GifSearchSettings settings_;
    QPointer<platform::HttpFetch> fetch_;
    QList<Gif> gifs_;
    QList<GifCellView*> cells_;
    kit::SearchBar* searchBar_;
    QPushButton* closeButton_;
    QLabel* attribution_;
    QScrollArea* scroll_;
    QWidget* grid_;
    QLabel* empty_;
    bool layoutPending_ = false;
};

} // namespace nuvra::compose
