#pragma once

#include <QColor>
#include <QWidget>

namespace nuvra::compose_screens {

// The small round mark at the corner of the composer's avatar that says another account can write
// instead: the two arrows in the tint's circle, edged in the toolbar's colour, the arrows white or
// darkened until they read on the tint.
class SwitchAccountBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 16;
    // How far the badge reaches past the avatar's bottom and trailing edges.
    static constexpr int kOverhang = 4;

    explicit SwitchAccountBadge(QWidget* parent = nullptr);

    void setColors(const QColor& tint, const QColor& border);
    QColor iconColor() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    QColor border_;
    QColor icon_;
};

} // namespace nuvra::compose_screens
