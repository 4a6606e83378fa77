#pragma once

#include "app/ResponderTheme.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace nuvra::api {
class TwitterError;
}

namespace nuvra::app {

class EventAlertView;

// The host that places a banner: it brings the banner into view and takes it out again. Hiding
// may be asked when the banner is already hidden, and twice for one announcement.
class EventAlertViewDelegate {
public:
    virtual ~EventAlertViewDelegate() = default;
    virtual void showEventAlertView(EventAlertView* view) = 0;
    virtual void hideEventAlertView(EventAlertView* view) = 0;
};

// One announcement as the banner shows it.
struct EventAnnouncement {
    QString message;
    bool success = true; // success colour and "Checkmark", else the error colour and "Close"
    bool operator==(const EventAnnouncement&) const = default;
};

// Listens on the default notification centre for the six announcements of user actions
// (model::Announcements) and has its banner show them. Each banner owns one, so every banner shows
// every announcement.
class EventBannerListener {
public:
    explicit EventBannerListener(EventAlertView* banner);

    // The "error" value of "statusUpdateError" for a failure of the service.
    static QVariant errorValue(const api::TwitterError& error);

    // What a notification announces; none when it carries nothing to show. "statusPosted" carries
    // the new Status (or its display text) under "status".
    static std::optional<EventAnnouncement> announcement(const QString& name, const QVariantMap& userInfo);

private:
    void handle(const QString& name, const QVariantMap& userInfo);

    EventAlertView* banner_;
    std::vector<platform::NotificationToken> tokens_;
};

// The success or error banner: a rounded bar with an icon and its text, on one line where it fits
// its width and wrapped onto as many as it needs where it does not, so no reason is cut off. It
// shows what its
// observer hears, asks its host to show it, and asks the host to hide it 2.5 s after the latest
// announcement (a newer one restarts the wait); a click hides it at once. Success is drawn in the
// tint, errors in pure red. Announcements may come on any thread; everything else is on the main
// thread.
class EventAlertView : public QAbstractButton, public ResponderTheme {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowDuration{2500};

    explicit EventAlertView(QWidget* parent = nullptr);
    ~EventAlertView() override;

    void setDelegate(EventAlertViewDelegate* delegate) { delegate_ = delegate; }
    EventAlertViewDelegate* delegate() const { return delegate_; }

    QColor successColor() const { return successColor_; }
    QColor errorColor() const { return errorColor_; }
    QColor backgroundColor() const { return background_; }
    QString iconName() const { return iconName_; }

    // Any thread: the rest happens on the main thread, and only while the banner still exists.
    void show(const QString& message, const QColor& color, const QString& iconName);
    void hideAlert();

    // The text's lines as drawn at the banner's width.
    QStringList textLines() const;
    // Where those lines are drawn.
    QRect textRect() const;

    // The width fits the text on one line; narrower, the height grows by the lines it wraps onto.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void onThemeChange(const Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void present(const QString& message, const QColor& color, const QString& iconName);
    QStringList linesForWidth(int textWidth) const;

    EventAlertViewDelegate* delegate_ = nullptr;
    QColor successColor_{0, 255, 0};
    QColor errorColor_{255, 0, 0};
    QColor background_;
    QString iconName_;
    platform::Timer hideTimer_;
    std::unique_ptr<EventBannerListener> listener_;
};

} // namespace nuvra::app
