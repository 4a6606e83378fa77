#pragma once

#include <QWidget>

class QAction;
class QLineEdit;

namespace nuvra::kit {

// A search field on a bar: a line edit with a magnifier at its leading end and a clear button at
// its trailing end while it holds text. Return searches; Escape empties the field and ends the
// editing. Themed through the palette: the bar in Window, the field in Base with Text and
// PlaceholderText, the icons in PlaceholderText.
//
// Signals, as a Qt line edit gives them: `textChanged` with every change of the text, by the user
// (typing, the clear button, Escape) or by setText; `textEdited` only with the user's changes;
// `searchButtonClicked` on Return, with the text; `editingFinished` once each time an editing
// ends (Return, Escape, or the focus leaving the field).
class SearchBar : public QWidget {
    Q_OBJECT
public:
    explicit SearchBar(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setPlaceholderText(const QString& text);
    QString placeholderText() const;
    QLineEdit* lineEdit() const { return field_; }
    // The clear button's action; visible while the field holds text.
    QAction* clearAction() const { return clear_; }
    // Ends editing: the field gives up the keyboard focus.
    void endEditing();

signals:
    void textChanged(const QString& text);
    void textEdited(const QString& text);
    void searchButtonClicked(const QString& text);
    void editingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateIcons();
    void finishEditing();

    QLineEdit* field_;
    QAction* magnifier_;
    QAction* clear_;
    bool editing_ = false;
};

} // namespace nuvra::kit
