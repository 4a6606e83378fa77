/*
 * Shows one piece of content as a popover or as a bottom sheet and swaps the two while it is up.
 * present() remembers the source view's window and filters its events; show() builds the form that
 * fits the width, and a resize across kCompactWidth takes the content out, closes the old form and
 * calls show() again. In the sheet the content sits in a ModalAlertView, whose button only emits
 * closeRequested(), which show() connects to the sheet's dismiss(). An ordinary close ends in
 * presenterClosed(), which stops the filtering and emits dismissed().
 */
#include "kit/PopupTransitionDelegate.h"

#include "kit/BottomSheet.h"
#include "kit/Popover.h"
#include "kit/PopoverPresentation.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuvra::kit {

ModalAlertView::ModalAlertView(QWidget* content, bool doneButton, QWidget* parent)
    : QWidget(parent), content_(content), panel_(new QWidget(this)), cancelButton_(new QPushButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(content);
    panel_->setObjectName(QStringLiteral("modalAlertPanel"));
    // The stretch gives spare height to the panel, so the button keeps its own.
    layout->addWidget(panel_, 1);
    cancelButton_->setText(doneButton ? tr("Done") : tr("Cancel"));
    cancelButton_->setMinimumHeight(48);
    QFont font = cancelButton_->font();
    font.setPointSizeF(13.5);
    font.setWeight(QFont::DemiBold);
    cancelButton_->setFont(font);
    cancelButton_->setAccessibleName(cancelButton_->text());
    layout->addWidget(cancelButton_);
    connect(cancelButton_, &QPushButton::clicked, this, &ModalAlertView::closeRequested);
}

// The colours are read at each show rather than in the constructor, so a palette set on the
// content in between still counts.
void ModalAlertView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!content_)
        return;
    // The panel and the button take the content's colours (its theme's alert background).
    const QPalette colours = content_->palette();
    // A plain child widget paints no background of its own, so without this the Window colour set
    // below would not show.
    panel_->setAutoFillBackground(true);
    QPalette panelPalette = panel_->palette();
    panelPalette.setColor(QPalette::Window, colours.color(QPalette::Window));
    panel_->setPalette(panelPalette);
    // So does the sheet's own panel behind them.
    QPalette own = palette();
    own.setColor(QPalette::Window, colours.color(QPalette::Window));
    own.setColor(QPalette::WindowText, colours.color(QPalette::WindowText));
    setPalette(own);
    cancelButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; }")
            .arg(colours.color(QPalette::Window).name(), colours.color(QPalette::WindowText).name()));
}

// Unparents the content so that deleting this view no longer deletes it. The caller must give it a
// new owner; a second call returns null.
QWidget* ModalAlertView::takeContent() {
    QWidget* content = content_;
    if (content)
        content->setParent(nullptr);
    content_ = nullptr;
    return content;
}

PopupTransitionDelegate::PopupTransitionDelegate(QObject* parent) : QObject(parent) {}

PopupTransitionDelegate::~PopupTransitionDelegate() {
    // Disconnected before closing, so that the close neither runs presenterClosed() nor emits
    // dismissed() from an object being destroyed.
    if (presenter_) {
        disconnect(presenter_, nullptr, this, nullptr);
        presenter_->close();
    }
}

bool PopupTransitionDelegate::isSheet() const {
    return qobject_cast<BottomSheet*>(presenter_) != nullptr;
}

void PopupTransitionDelegate::present(QWidget* content, bool doneButton) {
    // An earlier popup is closed even if the checks below then refuse the new content.
    dismiss();
    if (!sourceView_ || !content)
        return;
    content_ = content;
    doneButton_ = doneButton;
    window_ = sourceView_->window();
    window_->installEventFilter(this);
    show();
}

void PopupTransitionDelegate::show() {
    compact_ = window_->width() < kCompactWidth;
    if (compact_) {
        auto* wrapper = new ModalAlertView(content_, doneButton_);
        auto* sheet = new BottomSheet(wrapper, window_);
        connect(wrapper, &ModalAlertView::closeRequested, sheet, &BottomSheet::dismiss);
        presenter_ = sheet;
        connect(sheet, &BottomSheet::closed, this, &PopupTransitionDelegate::presenterClosed);
        sheet->present();
    } else {
        presenter_ = presentPopover(content_, sourceView_, sourceView_->rect());
        // presentPopover() measures the source view's current window for itself and may return
        // either type, so both are connected.
        if (auto* popover = qobject_cast<Popover*>(presenter_))
            connect(popover, &Popover::closed, this, &PopupTransitionDelegate::presenterClosed);
        else if (auto* sheet = qobject_cast<BottomSheet*>(presenter_))
            connect(sheet, &BottomSheet::closed, this, &PopupTransitionDelegate::presenterClosed);
    }
}

void PopupTransitionDelegate::dismiss() {
    if (presenter_)
        presenter_->close();
}

void PopupTransitionDelegate::presenterClosed() {
    // Closing the old form during a switch is no dismissal: the window stays filtered and
    // dismissed() is not emitted.
    if (represent_)
        return;
    presenter_ = nullptr;
    if (window_)
        window_->removeEventFilter(this);
    emit dismissed();
}

bool PopupTransitionDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize && presenter_ && content_ && sourceView_) {
        const bool compact = window_->width() < kCompactWidth;
        // Only a crossing matters: 640 to 580 switches the form, 580 to 500 does not.
        if (compact != compact_) {
            // Take the content out of the old form before it goes (it deletes what it holds).
            QWidget* content = content_;
            // In the sheet the content's parent is the wrapper's panel and its grandparent the
            // wrapper, so this cast tells the two forms apart.
            if (auto* wrapper = qobject_cast<ModalAlertView*>(content->parentWidget()->parentWidget()))
                wrapper->takeContent();
            else
                content->setParent(nullptr);
            represent_ = true;
            disconnect(presenter_, nullptr, this, nullptr);
            presenter_->close();
            represent_ = false;
            content_ = content;
            show();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvra::kit
