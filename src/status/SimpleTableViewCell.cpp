#include "status/SimpleTableViewCell.h"

#include "kit/PlainTextLabel.h"
#include "status/StatusFonts.h"

namespace nuvra::status {

namespace {
constexpr int kInset = 16;
constexpr int kMinimumHeight = 44;
} // namespace

SimpleTableViewCell::SimpleTableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(reuseIdentifier, parent), style_(style), textLabel_(new kit::PlainTextLabel(this)) {
    if (style != Style::defaultStyle) {
        detailTextLabel_ = new kit::PlainTextLabel(this);
        if (style == Style::value1)
            detailTextLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (style == Style::value2)
        textLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    registerForThemeChanges();
}

int SimpleTableViewCell::preferredHeight(int) const {
    if (style_ == Style::subtitle)
        return std::max(kMinimumHeight, textLabel_->sizeHint().height() + detailTextLabel_->sizeHint().height() + 16);
    return std::max(kMinimumHeight, textLabel_->sizeHint().height() + 16);
}

void SimpleTableViewCell::setText(const QString& text) {
    textLabel_->setText(text);
    layoutLabels();
}

void SimpleTableViewCell::setDetailText(const QString& text) {
    if (!detailTextLabel_)
        return;
    detailTextLabel_->setText(text);
    layoutLabels();
}

void SimpleTableViewCell::resizeEvent(QResizeEvent* event) {
    kit::TableViewCell::resizeEvent(event);
    layoutLabels();
}

void SimpleTableViewCell::layoutLabels() {
    const QRect inner = rect().adjusted(kInset, 0, -kInset, 0);
    switch (style_) {
    case Style::defaultStyle: textLabel_->setGeometry(inner); break;
    case Style::value1: {
        const int titleWidth = std::min(inner.width(), textLabel_->sizeHint().width());
        textLabel_->setGeometry(inner.x(), inner.y(), titleWidth, inner.height());
        detailTextLabel_->setGeometry(inner.adjusted(titleWidth + 8, 0, 0, 0));
        break;
    }
    case Style::value2: {
        const int titleWidth = inner.width() / 4;
        textLabel_->setGeometry(inner.x(), inner.y(), titleWidth, inner.height());
        detailTextLabel_->setGeometry(inner.adjusted(titleWidth + 6, 0, 0, 0));
        break;
    }
    case Style::subtitle: {
        const int titleHeight = textLabel_->sizeHint().height();
        const int detailHeight = detailTextLabel_->sizeHint().height();
        const int top = (height() - titleHeight - detailHeight) / 2;
        textLabel_->setGeometry(inner.x(), top, inner.width(), titleHeight);
        detailTextLabel_->setGeometry(inner.x(), top + titleHeight, inner.width(), detailHeight);
        break;
    }
    }
}

void SimpleTableViewCell::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    setSelectionColor(theme.tableCellSelection());
    setTextColor(textLabel_, theme.primaryTextColor());
    if (detailTextLabel_)
        setTextColor(detailTextLabel_, theme.secondaryTextColor());
}

} // namespace nuvra::status
