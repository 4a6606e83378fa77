#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace nuvra::kit {

// A container that shows its content and, over the content's top edge, one banner that slides
// down into view and back up out of it (0.25 s; at once when the desktop asks for reduced motion).
// Showing a shown banner and hiding a hidden one do nothing, so the calls are idempotent.
class BannerHost : public QWidget {
    Q_OBJECT
public:
    explicit BannerHost(QWidget* parent = nullptr);

    // The host owns both; setting one replaces (and deletes) the earlier one.
    void setContent(QWidget* content);
    void setBanner(QWidget* banner);
    QWidget* content() const { return content_; }
    QWidget* banner() const { return banner_; }

    void showBanner();
    void hideBanner();
    // True from showBanner until hideBanner (the slide may still be running).
    bool isBannerShown() const { return shown_; }

    // The banner's frame when fully in view, in host coordinates.
    QRect bannerFrame() const;

    static constexpr int kTopMargin = 12;
    static constexpr int kAnimationMs = 250;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QWidget> content_;
    QPointer<QWidget> banner_;
    QVariantAnimation* slide_;
    qreal visible_ = 0; // 0: above the top edge, 1: in view
    bool shown_ = false;
};

} // namespace nuvra::kit
