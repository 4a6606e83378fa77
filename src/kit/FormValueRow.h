#pragma once

#include "kit/FormRow.h"

#include <QPixmap>

class QLabel;

namespace nuvra::kit {

// A row that acts when clicked (or with Return or Space while it has the focus): a choice with its
// check mark, a row that opens a further screen (disclosure), or a plain action row. The title is
// drawn in the primary text colour, or in the tint for an action row; an optional icon leads.
class FormValueRow : public FormRow {
    Q_OBJECT
public:
    enum class Accessory { none, checkmark, disclosure };
    enum class Role { plain, action };

    explicit FormValueRow(const QString& title, Accessory accessory = Accessory::none, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    Accessory accessory() const { return accessory_; }
    void setAccessory(Accessory accessory);
    bool isChecked() const { return accessory_ == Accessory::checkmark; }
    void setRole(Role role);
    // An icon before the title; it is recoloured with the tint when `template` is set.
    void setIconName(const QString& name, bool templateIcon = true);
    void setIcon(const QPixmap& pixmap);
    // A second, smaller line under the title.
    void setSubtitle(const QString& subtitle);

    int preferredHeight(int width) const override;
    void applyFormColors(const FormColors& colors) override;

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restyle();

    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* accessoryLabel_;
    Accessory accessory_;
    Role role_ = Role::plain;
    QString iconName_;
    bool templateIcon_ = true;
    bool pressed_ = false;
    QColor tint_;
    QColor primary_;
    QColor secondary_;
};

} // namespace nuvra::kit
