#pragma once

#include <QLabel>

class QMessageBox;

namespace nuvra::kit {

// A label for text from outside the application (names, list names, places, the service's
// messages, what the user typed): it shows the characters as they are. A QLabel left in
// Qt::AutoText takes a text that looks like HTML for rich text, and rich text loads the pictures
// its <img> tags name, local files included.
class PlainTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainTextLabel(QWidget* parent = nullptr);
    explicit PlainTextLabel(const QString& text, QWidget* parent = nullptr);
};

// Shows every text of the box as plain text: a QMessageBox, like a QLabel, takes a text that looks
// like HTML for rich text. Call it after the texts are set.
void showTextsPlain(QMessageBox* box);

} // namespace nuvra::kit
