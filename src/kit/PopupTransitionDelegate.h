#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace nuvra::kit {

// The panel of a compact popup: the content in a rounded panel above its own full-width button,
// "Cancel", or "Done" for content that reports every change as it happens.
class ModalAlertView : public QWidget {
    Q_OBJECT
public:
    ModalAlertView(QWidget* content, bool doneButton, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // Gives the content back, unparented, for presenting it in another form.
    QWidget* takeContent();

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> content_;
    QWidget* panel_;
    QPushButton* cancelButton_;
};

// A popup for one control: a popover pointing at the control in a regular-width window, a bottom
// sheet with its own Cancel (or Done) button in a compact one (narrower than 600). When the window
// is resized across 600 while the popup is shown, it is taken down and shown again in the other
// form, with the same content. One per presenting screen.
class PopupTransitionDelegate : public QObject {
    Q_OBJECT
public:
    explicit PopupTransitionDelegate(QObject* parent = nullptr);
    ~PopupTransitionDelegate() override;

    QWidget* sourceView() const { return sourceView_; }
    void setSourceView(QWidget* view) { sourceView_ = view; }

    // Presents the content (taking it) for the source view.
    void present(QWidget* content, bool doneButton = false);
    void dismiss();

    bool isPresented() const { return presenter_ != nullptr; }
    bool isSheet() const;
    QWidget* presenter() const { return presenter_; }
    QWidget* content() const { return content_; }

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void presenterClosed();

    QPointer<QWidget> sourceView_;
    QPointer<QWidget> content_;
    QPointer<QWidget> presenter_;
    QPointer<QWidget> window_;
    bool doneButton_ = false;
    bool compact_ = false;
    bool represent_ = false;
};

} // namespace nuvra::kit
