#include "kit/PlainTextLabel.h"

#include <QMessageBox>

namespace nuvra::kit {

PlainTextLabel::PlainTextLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

PlainTextLabel::PlainTextLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

void showTextsPlain(QMessageBox* box) {
    box->setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, which does not follow the box's format.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

} // namespace nuvra::kit
