/*
 * Shows live camera frames in a sheet and turns one of them into an attachment file. Two signals
 * of the capture drive it: a frame goes to the viewfinder and turns the button on, a failure puts
 * its text over the picture and turns the button off. The first showing starts the capture. Taking
 * a photo, cancelling, closing and deleting the sheet all call stop(), so one session usually
 * reaches it more than once.
 */
#include "compose/CameraViewController.h"

#include "compose/CameraCapture.h"
#include "kit/PaletteColors.h"

#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nuvra::compose {

namespace {

// The newest frame, fitted into the widget on black, with a line of text over it (starting, or
// what went wrong) while there is something to say.
class CameraViewfinder : public QWidget {
public:
    explicit CameraViewfinder(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("cameraViewfinder"));
        setAccessibleName(CameraViewController::tr("Camera viewfinder"));
        setMinimumSize(160, 120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setFrame(const QImage& frame) {
        frame_ = frame;
        update();
    }
    QSize sizeHint() const override { return {400, 300}; }
    // In the proportions of most cameras, up to a height that leaves the composer in sight.
    bool hasHeightForWidth() const override { return true; }
    // Three quarters of the width, held between the minimum height and 360: a width of 400 gives
    // 300, 600 would give 450 and is cut to 360, 100 would give 75 and is raised to 120.
    int heightForWidth(int width) const override { return std::clamp(width * 3 / 4, minimumHeight(), 360); }

protected:
    // The message (its one child) spans the picture; no layout, which would size the viewfinder
    // by the text.
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect().adjusted(12, 12, -12, -12));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (frame_.isNull())
            return;
        // The whole frame stays visible: 1280 by 720 in a widget of 400 by 300 becomes 400 by 225
        // and starts at y = 37, with black above and below.
        const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame_);
    }

private:
    QImage frame_;
};

} // namespace

CameraViewController::CameraViewController(std::unique_ptr<CameraCapture> capture, QWidget* parent)
    : kit::AlertViewController(parent),
      capture_(capture.release()),
      viewfinder_(new CameraViewfinder(contentView())),
      message_(new QLabel(viewfinder_)),
      takePhoto_(new QPushButton(tr("Take Photo"), contentView())) {
    setObjectName(QStringLiteral("cameraSheet"));
    // The constructor released the capture from its unique_ptr; from here the sheet owns it as a
    // Qt child and deletes it.
    capture_->setParent(this);
    auto* content = new QVBoxLayout(contentView());
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(viewfinder_, 1);
    content->addWidget(takePhoto_);

    message_->setObjectName(QStringLiteral("cameraMessage"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    kit::setPaletteColors(message_, {{QPalette::WindowText, Qt::white}});
    showMessage(tr("Starting the camera…"));

    takePhoto_->setObjectName(QStringLiteral("cameraTakePhoto"));
    takePhoto_->setMinimumHeight(48);
    takePhoto_->setFlat(true);
    takePhoto_->setEnabled(false);
    QFont font = takePhoto_->font();
    font.setPointSizeF(13.5);
    font.setWeight(QFont::DemiBold);
    takePhoto_->setFont(font);
    connect(takePhoto_, &QPushButton::clicked, this, &CameraViewController::takePhoto);
    connect(cancelButton(), &QPushButton::clicked, capture_, &CameraCapture::stop);

    // The button waits for a frame because until then there is no picture to save.
    connect(capture_, &CameraCapture::frameReady, this, [this](const QImage& frame) {
        static_cast<CameraViewfinder*>(viewfinder_)->setFrame(frame);
        message_->hide();
        takePhoto_->setEnabled(true);
    });
    connect(capture_, &CameraCapture::failed, this, [this](const QString& message) {
        showMessage(message);
        takePhoto_->setEnabled(false);
    });
    registerForThemeChanges();
}

// This body runs before Qt deletes the sheet's children, so the capture still exists here.
CameraViewController::~CameraViewController() {
    capture_->stop();
}

void CameraViewController::showEvent(QShowEvent* event) {
    kit::AlertViewController::showEvent(event);
    // A minimised window that is restored gets another show event; the flag keeps it from starting
    // the capture again.
    if (started_)
        return;
    started_ = true;
    capture_->start();
}

void CameraViewController::hideEvent(QHideEvent* event) {
    kit::AlertViewController::hideEvent(event);
    // The sheet closing; a minimised window keeps its camera.
    if (!event->spontaneous())
        capture_->stop();
}

void CameraViewController::takePhoto() {
    const std::optional<QUrl> file = capture_->takePhoto();
    // The photo is taken before the capture stops. If that failed, the sheet stays open so the
    // message can be read, with the button off; otherwise the callback gets the file before the
    // sheet closes.
    capture_->stop();
    if (!file) {
        showMessage(tr("The photo cannot be saved."));
        takePhoto_->setEnabled(false);
        return;
    }
    if (didTakePhoto)
        didTakePhoto(*file);
    close();
}

void CameraViewController::showMessage(const QString& text) {
    message_->setText(text);
    message_->show();
}

void CameraViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setColors(theme.alertBackground(), tint, theme.secondaryTextColor());
    kit::setPaletteColors(takePhoto_, {{QPalette::ButtonText, tint}});
}

} // namespace nuvra::compose
