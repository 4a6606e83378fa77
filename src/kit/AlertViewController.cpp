/*
 * Stacks a content panel and a Cancel button at the bottom of one widget and gives that widget to
 * a BottomSheet, which does the showing, sliding and closing. The sheet is held by a weak pointer,
 * so close() can tell whether one still exists.
 */
#include "kit/AlertViewController.h"

#include "kit/BottomSheet.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace nuvra::kit {

AlertViewController::AlertViewController(QWidget* parent)
    : QWidget(parent), contentView_(new QWidget(this)), cancelButton_(new QPushButton(tr("Cancel"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 8);
    layout->setSpacing(8);
    // The stretch takes the spare height, which keeps the panel and the button at the bottom edge.
    layout->addStretch(1);
    contentView_->setObjectName(QStringLiteral("alertContentView"));
    contentView_->setAutoFillBackground(true);
    layout->addWidget(contentView_);
    cancelButton_->setMinimumHeight(48);
    QFont font = cancelButton_->font();
    font.setPointSizeF(13.5);
    font.setWeight(QFont::DemiBold);
    cancelButton_->setFont(font);
    layout->addWidget(cancelButton_);
    connect(cancelButton_, &QPushButton::clicked, this, &AlertViewController::close);
}

void AlertViewController::present(QWidget* window) {
    sheet_ = new BottomSheet(this, window);
    sheet_->present();
}

void AlertViewController::close() {
    // Without a live sheet the widget closes itself; the call must name QWidget, or close() would
    // call itself.
    if (sheet_)
        sheet_->dismiss();
    else
        QWidget::close();
}

// setPalette() on this widget also sets Qt::WA_SetPalette, which the sheet's panel tests before it
// takes its content's colours.
void AlertViewController::setColors(const QColor& background, const QColor& text, const QColor& highlightedText) {
    QPalette p = contentView_->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    contentView_->setPalette(p);
    // The sheet's panel behind the content and the button wears the same colours.
    setPalette(p);
    cancelButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; } "
                       "QPushButton:pressed { color: %3; }")
            .arg(background.name(), text.name(), highlightedText.name()));
}

} // namespace nuvra::kit
