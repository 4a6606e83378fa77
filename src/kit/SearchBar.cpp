/*
 * Wraps a line edit in a painted rounded face and turns its signals and key presses into the bar's
 * own search signals. Any change of the text comes out as textChanged, while textEdited is kept
 * for changes the user makes. An edit begins when the field gains focus or is typed in, and its
 * end passes through finishEditing, reached by losing focus or by endEditing. The event filter on
 * the field supplies the focus changes and the Escape key.
 */
#include "kit/SearchBar.h"

#include "kit/Icons.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace nuvra::kit {

namespace {
constexpr int kFieldHeight = 36;
constexpr qreal kFieldRadius = 10;
} // namespace

SearchBar::SearchBar(QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)), magnifier_(new QAction(this)), clear_(new QAction(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(field_);
    // The fixed height comes from the layout: 36 for the field and 8 above and below make 52.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(field_);

    // The field draws no frame: the bar paints its rounded face.
    field_->setFrame(false);
    field_->setFixedHeight(kFieldHeight);
    field_->setPlaceholderText(tr("Search"));
    field_->setAccessibleName(tr("Search"));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setTextMargins(2, 0, 2, 0);
    field_->installEventFilter(this);
    // The field shows the face the bar paints under it.
    QPalette face = field_->palette();
    face.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(face);
    // The field's icon buttons are named by their actions' texts; its keys do what they do.
    magnifier_->setText(tr("Search"));
    field_->addAction(magnifier_, QLineEdit::LeadingPosition);
    clear_->setText(tr("Clear text"));
    clear_->setToolTip(tr("Clear text"));
    clear_->setVisible(false);
    field_->addAction(clear_, QLineEdit::TrailingPosition);
    updateIcons();

    // QLineEdit::clear() emits textChanged but not textEdited, so the user's clearing is announced
    // by hand, after textChanged has hidden the button.
    connect(clear_, &QAction::triggered, this, [this] {
        field_->clear();
        emit textEdited(QString());
    });
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editing_ = true;
        emit textEdited(text);
    });
    // The search is announced before the edit ends, so listeners get searchButtonClicked ahead of
    // editingFinished.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        emit searchButtonClicked(field_->text());
        endEditing();
    });
}

QString SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(const QString& text) {
    field_->setText(text);
}

void SearchBar::setPlaceholderText(const QString& text) {
    field_->setPlaceholderText(text);
    field_->setAccessibleName(text.isEmpty() ? tr("Search") : text);
}

QString SearchBar::placeholderText() const {
    return field_->placeholderText();
}

// With focus, dropping it sends the FocusOut that finishes the edit through the event filter;
// without it no such event would come, so the edit is finished directly.
void SearchBar::endEditing() {
    if (field_->hasFocus())
        field_->clearFocus();
    else
        finishEditing();
}

void SearchBar::finishEditing() {
    // The flag is cleared before the signal goes out, so each edit is reported once, even if a
    // listener calls endEditing again.
    if (!std::exchange(editing_, false))
        return;
    emit editingFinished();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            editing_ = true;
            update();
            break;
        case QEvent::FocusOut:
            finishEditing();
            update();
            break;
        case QEvent::KeyPress:
            // Escape empties the field and ends the edit in one press. Returning true keeps the
            // key from the field; textEdited is skipped when there was nothing to clear.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                if (!field_->text().isEmpty()) {
                    field_->clear();
                    emit textEdited(QString());
                }
                endEditing();
                return true;
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The icons are made in a palette colour, so a new palette needs new icons.
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void SearchBar::updateIcons() {
    const QColor color = palette().color(QPalette::PlaceholderText);
    magnifier_->setIcon(Icons::icon(QStringLiteral("magnifyingglass"), color));
    clear_->setIcon(Icons::icon(QStringLiteral("xmark"), color));
}

void SearchBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(field_->geometry()), kFieldRadius, kFieldRadius);
    if (field_->hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Insetting by 0.75, half the pen's width, keeps the whole stroke inside the field's
        // rectangle.
        painter.drawRoundedRect(QRectF(field_->geometry()).adjusted(0.75, 0.75, -0.75, -0.75), kFieldRadius,
                                kFieldRadius);
    }
}

} // namespace nuvra::kit
