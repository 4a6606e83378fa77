#pragma once

#include "app/ResponderTheme.h"
#include "kit/AlertViewController.h"

#include <QImage>
#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace nuvra::compose {

class CameraCapture;

// The camera as a sheet: the live viewfinder, "Take Photo", and the kit's "Cancel". The capture
// starts when the sheet is first shown. Until its first frame the viewfinder says so; a capture
// that fails shows its message there and "Take Photo" stays off. "Take Photo" writes the frame
// as an attachment file, hands it to didTakePhoto and closes the sheet. The capture stops as the
// sheet closes, whichever way (Cancel, Escape, the backdrop), and with the sheet's deletion at the
// latest. Main thread only.
class CameraViewController : public kit::AlertViewController, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit CameraViewController(std::unique_ptr<CameraCapture> capture, QWidget* parent = nullptr);
    ~CameraViewController() override;

    CameraCapture* capture() const { return capture_; }
    QWidget* viewfinder() const { return viewfinder_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* takePhotoButton() const { return takePhoto_; }

    // The photo's file; the sheet closes after the call.
    std::function<void(const QUrl&)> didTakePhoto;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void takePhoto();
    void showMessage(const QString& text);

    CameraCapture* capture_;
    QWidget* viewfinder_;
    QLabel* message_;
    QPushButton* takePhoto_;
    bool started_ = false;
};

} // namespace nuvra::compose
