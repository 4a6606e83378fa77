#pragma once

#include "kit/EmptyStateView.h"
#include "kit/LoadingCover.h"

#include <QPointer>
#include <QWidget>

namespace nuvra::kit {

// A screen that has to find what it shows first: a spinner on the palette's Window while it looks,
// then the real screen filling it, or a state in its place (a message alone, or an error with
// "Try Again", which looks again). The screen derives from it and supplies `load`, which ends in
// `embed`, `showError` or `showMessage`; the reply of a request it makes is tied to the screen with
// platform::guarded. Main thread only.
class LoadingContainer : public QWidget {
    Q_OBJECT
public:
    explicit LoadingContainer(QWidget* parent = nullptr);

    LoadingCover* cover() const { return cover_; }
    EmptyStateView* stateView() const { return stateView_; }
    // The embedded screen, null until found.
    QWidget* content() const { return content_; }

protected:
    // Looks for what the screen shows (the store, else the service). Called at the first showing
    // unless a screen is embedded already, and again by "Try Again".
    virtual void load() = 0;

    // Puts `content` in the container, filling it, and ends the loading; embedding the screen
    // that is embedded already only ends the loading.
    void embed(QWidget* content);
    // Ends the loading with `message` and "Try Again".
    void showError(const QString& message);
    // Ends the loading with `message` alone.
    void showMessage(const QString& message);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startLoading();
    void showState();

    LoadingCover* cover_;
    EmptyStateView* stateView_;
    QPointer<QWidget> content_;
    bool shown_ = false;
};

} // namespace nuvra::kit
