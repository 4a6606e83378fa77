#pragma once

#include "app/ResponderTheme.h"
#include "kit/TableViewCell.h"

#include <QLabel>

namespace nuvra::status {

// The plain table row with a title and, by style, a detail text, recoloured by the theme: title in
// the primary text colour, detail in the secondary one.
class SimpleTableViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    // Default: title only; value1: detail right-aligned on the same line; value2: detail beside a
    // narrow title; subtitle: detail under the title.
    enum class Style { defaultStyle, value1, value2, subtitle };

    explicit SimpleTableViewCell(Style style = Style::defaultStyle, const QString& reuseIdentifier = QString(),
                                 QWidget* parent = nullptr);

    Style style() const { return style_; }
    QLabel* textLabel() const { return textLabel_; }
    QLabel* detailTextLabel() const { return detailTextLabel_; } // nullptr for the default style
    // Set the title or the detail text and lay the labels out again for it (a reused row keeps its
    // size, so no resize would).
    void setText(const QString& text);
    void setDetailText(const QString& text);

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLabels();

    Style style_;
    QLabel* textLabel_;
    QLabel* detailTextLabel_ = nullptr;
};

} // namespace nuvra::status
