#pragma once

#include <QColor>
#include <QWidget>

namespace nuvra::status {

// The content view of a table cell: it fills itself with the background colour, covering what lies
// behind it (the swipe areas), and draws the row's separator line along its bottom edge, starting
// `separatorInset` pixels from the left.
class CellContentView : public QWidget {
    Q_OBJECT
public:
    explicit CellContentView(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }
    void setSeparatorColor(const QColor& color);
    QColor separatorColor() const { return separator_; }
    void setSeparatorInset(int left);
    int separatorInset() const { return separatorInset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
    QColor separator_;
    int separatorInset_ = 0;
};

} // namespace nuvra::status
