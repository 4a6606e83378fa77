#include "kit/PreviewMenu.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace nuvra::kit {

PreviewMenu::PreviewMenu(QMenu* menu, QWidget* preview, QWidget* parent)
    : QObject(parent), menu_(menu), preview_(preview) {
    frame_ = new QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint);
    frame_->setObjectName(QStringLiteral("contextMenuPreview"));
    frame_->setAttribute(Qt::WA_ShowWithoutActivating);
    // Menu and preview take the colours of the screen they open over.
    frame_->setAttribute(Qt::WA_WindowPropagation);
    frame_->setAutoFillBackground(true);
    menu_->setAttribute(Qt::WA_WindowPropagation);
    frame_->setAccessibleName(QObject::tr("Preview"));
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(1, 1, 1, 1);
    if (preview_) {
        preview_->setParent(frame_);
        layout->addWidget(preview_);
    }
    frame_->resize(previewSize);
    menu_->installEventFilter(this);
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        if (frame_)
            frame_->hide();
        // Actions run after aboutToHide; the presenter goes once they have.
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    });
}

PreviewMenu::~PreviewMenu() {
    if (menu_)
        menu_->deleteLater();
    if (frame_)
        frame_->deleteLater();
}

void PreviewMenu::setPalette(const QPalette& palette) {
    if (menu_)
        menu_->setPalette(palette);
    if (frame_)
        frame_->setPalette(palette);
}

void PreviewMenu::popup(const QPoint& globalPosition) {
    menu_->popup(globalPosition);
    const QRect menuRect(globalPosition, menu_->sizeHint());
    const QScreen* screen = QGuiApplication::screenAt(globalPosition);
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 10000, 10000);
    QPoint at(menuRect.right() + 8, menuRect.top());
    if (at.x() + frame_->width() > available.right())
        at.setX(menuRect.left() - 8 - frame_->width());
    at.setY(std::clamp(at.y(), available.top(), qMax(available.top(), available.bottom() - frame_->height())));
    frame_->move(at);
    frame_->show();
}

void PreviewMenu::commit() {
    if (committed_ || !preview_)
        return;
    committed_ = true;
    QWidget* preview = preview_;
    preview->setParent(nullptr);
    preview_ = nullptr;
    if (menu_)
        menu_->hide();
    emit committed(preview);
}

bool PreviewMenu::eventFilter(QObject* watched, QEvent* event) {
    // The menu grabs the mouse while open: a press on the preview arrives here.
    if (watched == menu_ && event->type() == QEvent::MouseButtonPress && frame_ && frame_->isVisible()) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (frame_->geometry().contains(global)) {
            commit();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvra::kit
