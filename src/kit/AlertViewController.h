#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace nuvra::kit {

class BottomSheet;

// A ready-made bottom sheet for custom alerts: an empty rounded panel (contentView, which the
// caller fills) above a full-width "Cancel" button, over the dimmed window.
class AlertViewController : public QWidget {
    Q_OBJECT
public:
    explicit AlertViewController(QWidget* parent = nullptr);

    QWidget* contentView() const { return contentView_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // Shows it as a sheet over the window; it is deleted with the sheet when closed.
    void present(QWidget* window);
    void close();
    void setColors(const QColor& background, const QColor& text, const QColor& highlightedText);

private:
    QWidget* contentView_;
    QPushButton* cancelButton_;
    QPointer<BottomSheet> sheet_;
};

} // namespace nuvra::kit
