/*
 * Shows a title with an optional detail line beneath it, centred in the page. The constructor
 * builds both labels before it registers for theme changes, because onThemeChange() colours the
 * detail label.
 */
#include "shell/PlaceholderView.h"

#include "kit/PaletteColors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nuvra::shell {

PlaceholderView::PlaceholderView(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title, this)), detail_(new QLabel(detail, this)) {
    auto* layout = new QVBoxLayout(this);
    // This stretch and the one after the labels share the spare height, which holds the pair in
    // the vertical middle.
    layout->addStretch();
    QFont font = title_->font();
    font.setPointSizeF(font.pointSizeF() + 6);
    font.setBold(true);
    title_->setFont(font);
    title_->setAlignment(Qt::AlignCenter);
    detail_->setAlignment(Qt::AlignCenter);
    // A hidden label takes no room in the layout, so an empty detail leaves the title centred
    // alone.
    detail_->setVisible(!detail.isEmpty());
    layout->addWidget(title_);
    layout->addWidget(detail_);
    layout->addStretch();
    setAccessibleName(title);
    registerForThemeChanges();
}

QString PlaceholderView::title() const {
    return title_->text();
}

void PlaceholderView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.mainBackground(), tint);
    kit::setPaletteColors(detail_, {{QPalette::WindowText, theme.secondaryTextColor()}});
}

} // namespace nuvra::shell
