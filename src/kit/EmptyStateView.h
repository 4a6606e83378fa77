#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace nuvra::kit {

// What a list shows in place of rows it has not got: a plain message ("No Tweets"), or a failed
// load's message with a "Try Again" button. The message is centred and wraps, in the palette's
// WindowText on Window; the button is titled in Highlight. The owner sizes it and shows it over
// the list.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(QWidget* parent = nullptr);

    // The plain state: the message alone.
    void showMessage(const QString& message);
    // The error state: the message and "Try Again".
    void showError(const QString& message);
    bool isError() const { return error_; }
    QString message() const;
    QLabel* messageLabel() const { return message_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }

signals:
    // "Try Again" was pressed.
    void tryAgain();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButtonPalette();

    QLabel* message_;
    QPushButton* tryAgain_;
    bool error_ = false;
};

} // namespace nuvra::kit
