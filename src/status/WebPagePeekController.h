#pragma once

#include "app/ResponderTheme.h"
#include "timelines/PageFetch.h"

#include <QLabel>
#include <QUrl>
#include <QWidget>

namespace nuvra::status {

// The preview of a linked web page that grows out of a link's context menu: a card with the page's
// title and its address. The title is fetched when the card is made; until it comes the card says
// it is loading, and a page that failed or has no title leaves the address alone on the card.
// Committing the preview opens the address in the browser.
class WebPagePeekController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    explicit WebPagePeekController(const QUrl& url, QWidget* parent = nullptr);
    ~WebPagePeekController() override;

    const QUrl& url() const { return url_; }
    State state() const { return state_; }
    // The page's title once loaded; empty otherwise.
    const QString& pageTitle() const { return pageTitle_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* addressLabel() const { return addressLabel_; }

    QSize sizeHint() const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

signals:
    void stateChanged(nuvra::status::WebPagePeekController::State state);

private:
    void finish(const std::optional<QString>& title);

    QUrl url_;
    State state_ = State::loading;
    QString pageTitle_;
    QLabel* titleLabel_;
    QLabel* addressLabel_;
    timelines::PageFetch fetch_;
};

} // namespace nuvra::status
