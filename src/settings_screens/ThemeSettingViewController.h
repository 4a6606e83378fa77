#pragma once

#include "app/Theme.h"
#include "app/ResponderTheme.h"
#include "settings_screens/ColorWheel.h"
#include "kit/FormControlRows.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace nuvra::settings_screens {

class SettingsForm;

// The Light/Dark control: enabled only while the system's appearance is not followed; the chosen
// segment's title in the contrast colour of the tint.
class ThemeStyleSelectionViewCell : public kit::FormSegmentedRow {
    Q_OBJECT
public:
    ThemeStyleSelectionViewCell(const QStringList& titles, int selectedIndex, std::function<void(int)> onChange,
                                QWidget* parent = nullptr);

    bool isEnabledStyle() const { return isEnabled_; }
    void setEnabledStyle(bool enabled);
    void applyFormColors(const kit::FormColors& colors) override;

private:
    bool isEnabled_ = true;
};

// One palette as a tile: its main background framed by a thick border (the tint when it is the
// selected palette of its style, else its own secondary background) with the logo in its secondary
// text colour. A click, or Return or Space, chooses it.
class ThemeTile : public QWidget {
    Q_OBJECT
public:
    ThemeTile(app::ThemePtr theme, QWidget* parent = nullptr);

    const app::ThemePtr& theme() const { return theme_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected, const QColor& tint);
    QColor borderColor() const;

    QSize sizeHint() const override { return {120, 64}; }

signals:
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    app::ThemePtr theme_;
    bool selected_ = false;
    QColor tint_;
};

// The built-in palettes, light ones in the left column and dark ones in the right.
class ThemeSelectionViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit ThemeSelectionViewCell(std::function<void(const app::ThemePtr&)> onChange, QWidget* parent = nullptr);

    const std::vector<ThemeTile*>& lightTiles() const { return light_; }
    const std::vector<ThemeTile*>& darkTiles() const { return dark_; }
    // Under the tiles while the windows keep the desktop's own palettes: why a tile chosen changes
    // none of them.
    QLabel* desktopNote() const { return desktopNote_; }
    // Marks the stored selected palette of each style, bordered in the tint, and shows the note
    // when it holds.
    void refresh(const QColor& tint);

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    std::vector<ThemeTile*> light_;
    std::vector<ThemeTile*> dark_;
    QLabel* desktopNote_;
    std::function<void(const app::ThemePtr&)> onChange_;
};

// The accent colour: a colour wheel (brightness 0.9) whose picked colour becomes "tintColor" (and
// the same at 70 % opacity "mutedTintColor"), and a button that goes back to the palette's own tint.
class TintPickerViewCell : public kit::TableViewCell, public app::ResponderTheme, public ColorWheelDelegate {
    Q_OBJECT
public:
    explicit TintPickerViewCell(QWidget* parent = nullptr);

    ColorWheel* colorWheel() const { return colorWheel_; }
    QPushButton* resetButton() const { return resetButton_; }

    void didSelectColor(const QColor& color) override;
    void reset();

    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    ColorWheel* colorWheel_;
    QPushButton* resetButton_;
};

// How the light and dark palettes are used and which accent colour is drawn: following the system's
// appearance or a fixed style, the palette for each style, and the accent colour. Every change is
// stored and applied at once; the screen follows the theme change it caused.
class ThemeSettingViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit ThemeSettingViewController(QWidget* parent = nullptr);

    SettingsForm* form() const { return form_; }
    kit::FormSwitchRow* systemRow() const { return systemRow_; }
    ThemeStyleSelectionViewCell* styleRow() const { return styleRow_; }
    ThemeSelectionViewCell* palettesRow() const { return palettesRow_; }
    TintPickerViewCell* tintRow() const { return tintRow_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    SettingsForm* form_;
    kit::FormSwitchRow* systemRow_;
    ThemeStyleSelectionViewCell* styleRow_;
    ThemeSelectionViewCell* palettesRow_;
    TintPickerViewCell* tintRow_;
};

} // namespace nuvra::settings_screens
