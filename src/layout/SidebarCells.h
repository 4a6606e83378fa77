#pragma once

#include "app/ResponderTheme.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace nuvra::layout {

// A sidebar row that follows the pointer: the hover colour while the pointer is over it, the
// highlight colour while it is pressed, else clear. A click (press and release inside) reports
// through onSelect.
class SidebarHoverCell : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit SidebarHoverCell(QWidget* parent = nullptr);

    std::function<void()> onSelect;

    bool isHovering() const { return isHovering_; }
    bool isHighlighted() const { return isHighlighted_; }
    // Whether a press highlights the row (the Lists header does not). A row that is not is a title:
    // no stop of the Tab key, and read as a heading, not as a button.
    void setHighlightable(bool highlightable);
    void setHighlighted(bool highlighted);
    QColor hoverColor() const { return hoverColor_; }
    QColor highlightColor() const { return highlightColor_; }
    QColor currentBackground() const { return background_; }

protected:
    // Pointer entered (true) or left (false).
    virtual void hovering(bool began);
    void setBackground(const QColor& color);

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The keyboard focus came into the row or left it (a child of it counts as the row).
    virtual void focusWithinChanged() { update(); }
    void paintEvent(QPaintEvent* event) override;

    QColor hoverColor_;
    QColor highlightColor_;
    bool isHovering_ = false;

private:
    void readAsButton();

    bool isHighlighted_ = false;
    bool highlightable_ = true;
    QColor background_ = Qt::transparent;
};

// A row with a title and an add-column button that shows while the pointer is over the row, when it
// is enabled; hidden most of the time, the button is no stop of the Tab key (the columns editor adds
// columns by keyboard). onAdd is replaced each time the row is configured for an item.
class SidebarAddCell : public SidebarHoverCell {
    Q_OBJECT
public:
    explicit SidebarAddCell(int leadingInset, bool withIcon, QWidget* parent = nullptr);

    std::function<void()> onAdd;

    QLabel* label() const { return label_; }
    QToolButton* addButton() const { return addButton_; }
    QLabel* imageView() const { return imageView_; }
    void setAddEnabled(bool enabled);
    void setIconName(const QString& name);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void hovering(bool began) override;

private:
    void didAdd();
    void updateAddButton();
    void applyAddButtonLook();
    void updateIcon();

    QLabel* label_;
    QToolButton* addButton_;
    QLabel* imageView_ = nullptr;
    QString iconName_;
    QColor tint_;
    QString addButtonSheet_; // the look the add button takes when next shown; empty once it has it
    bool secondaryText_;
};

// The row of a column kind: icon, title, add button.
class SidebarViewCell : public SidebarAddCell {
    Q_OBJECT
public:
    explicit SidebarViewCell(QWidget* parent = nullptr);
};

// The indented row of a list or saved search: title and add button.
class SidebarSecondaryViewCell : public SidebarAddCell {
    Q_OBJECT
public:
    explicit SidebarSecondaryViewCell(QWidget* parent = nullptr);
};

} // namespace nuvra::layout
