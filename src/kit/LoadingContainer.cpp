/*
 * Switches one area between a spinner, the real screen, and a message or error. Only the content
 * sits in the layout; the cover and the state view float over it and are sized by hand. The first
 * showing or "Try Again" enters startLoading, which calls load, and whichever outcome method load
 * ends in hides the cover.
 */
#include "kit/LoadingContainer.h"

#include <QVBoxLayout>

namespace nuvra::kit {

LoadingContainer::LoadingContainer(QWidget* parent)
    : QWidget(parent), cover_(new LoadingCover(this)), stateView_(new EmptyStateView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cover_->hide();
    stateView_->hide();
    connect(stateView_, &EmptyStateView::tryAgain, this, &LoadingContainer::startLoading);
}

void LoadingContainer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (!content_)
        startLoading();
}

void LoadingContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    cover_->setGeometry(rect());
    stateView_->setGeometry(rect());
}

void LoadingContainer::startLoading() {
    stateView_->hide();
    cover_->setGeometry(rect());
    cover_->show();
    cover_->raise();
    cover_->indicator()->startAnimating();
    // Comes last because a load that finishes at once calls embed or showError from here, and a
    // cover shown after that would hide the result.
    load();
}

void LoadingContainer::embed(QWidget* content) {
    cover_->hide();
    stateView_->hide();
    if (content == content_)
        return;
    content_ = content;
    layout()->addWidget(content);
    content->show();
}

void LoadingContainer::showError(const QString& message) {
    stateView_->showError(message);
    showState();
}

void LoadingContainer::showMessage(const QString& message) {
    stateView_->showMessage(message);
    showState();
}

void LoadingContainer::showState() {
    cover_->hide();
    stateView_->setGeometry(rect());
    stateView_->show();
    stateView_->raise();
}

} // namespace nuvra::kit
