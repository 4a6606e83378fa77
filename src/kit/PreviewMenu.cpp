#include "kit/PreviewMenu.h"

#include "kit/PaletteColors.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace nuvra::kit {

namespace {

constexpr int kShadowWidth = 6;
constexpr int kGapToMenu = 8;

// The preview's window: a card with a hairline border and a drop shadow below and to the right,
// painted by the window itself (a desktop without a compositor shows no translucent window).
class PreviewFrame : public QWidget {
public:
    explicit PreviewFrame(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect card = rect().adjusted(0, 0, -kShadowWidth, -kShadowWidth);
        // What lies under the shadow is not known: the shadow darkens the card's own colour.
        const QColor window = palette().color(QPalette::Window);
        const QColor under = window.lightness() < 60 ? QColor(0, 0, 0) : window.darker(115);
        painter.fillRect(rect(), under);
        for (int step = 0; step < kShadowWidth; ++step) {
            QColor shade(0, 0, 0, 70 - step * 10);
            painter.fillRect(card.translated(step + 1, step + 1), shade);
        }
        painter.fillRect(card, window);
        // A border that stands out from the card in either theme.
        const bool dark = window.lightness() < 128;
        painter.setPen(blend(window, dark ? QColor(Qt::white) : QColor(Qt::black), dark ? 0.3 : 0.2));
        painter.drawRect(card.adjusted(0, 0, -1, -1));
    }
};

} // namespace

PreviewMenu::PreviewMenu(QMenu* menu, QWidget* preview, QWidget* parent)
    : QObject(parent), menu_(menu), filteredMenu_(menu), preview_(preview) {
    frame_ = new PreviewFrame(parent);
    frame_->setObjectName(QStringLiteral("contextMenuPreview"));
    frame_->setAttribute(Qt::WA_ShowWithoutActivating);
    // Menu and preview take the colours of the screen they open over.
    frame_->setAttribute(Qt::WA_WindowPropagation);
    frame_->setAutoFillBackground(true);
    menu_->setAttribute(Qt::WA_WindowPropagation);
    frame_->setAccessibleName(QObject::tr("Preview"));
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(1, 1, 1 + kShadowWidth, 1 + kShadowWidth);
    if (preview_) {
        preview_->setParent(frame_);
        layout->addWidget(preview_);
    }
    frame_->resize(kPreviewSize + QSize(kShadowWidth, kShadowWidth));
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
    // Where the menu really is: it moves itself to stay on the screen.
    const QRect menuRect = menu_->isVisible() ? menu_->geometry() : QRect(globalPosition, menu_->sizeHint());
    const QScreen* screen = QGuiApplication::screenAt(globalPosition);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 10000, 10000);
    frame_->setGeometry(previewGeometry(menuRect, available, frame_->size()));
    frame_->show();
}

QRect PreviewMenu::previewGeometry(const QRect& menu, const QRect& available, QSize size) {
    size = size.boundedTo(available.size());
    // Beside the menu, on the side with room; with room on neither side, over the wider side's edge.
    const int rightX = menu.right() + 1 + kGapToMenu;
    const int leftX = menu.left() - kGapToMenu - size.width();
    int x = rightX;
    if (rightX + size.width() > available.right() + 1) {
        if (leftX >= available.left())
            x = leftX;
        else
            x = (available.right() - menu.right() >= menu.left() - available.left())
                    ? available.right() + 1 - size.width()
                    : available.left();
    }
    x = std::clamp(x, available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(menu.top(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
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
    if (watched == filteredMenu_ && event->type() == QEvent::MouseButtonPress && frame_ && frame_->isVisible()) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (frame_->geometry().contains(global)) {
            commit();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvra::kit
