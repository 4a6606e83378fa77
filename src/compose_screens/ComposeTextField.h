#pragma once

#include "kit/GrowingTextEdit.h"

#include <QImage>

#include <functional>

namespace nuvra::compose_screens {

// The composer's text: plain text only; a pasted picture goes to didPasteImage instead of the text.
class ComposeTextField : public kit::GrowingTextEdit {
    Q_OBJECT
public:
    explicit ComposeTextField(QWidget* parent = nullptr);
    std::function<void(const QImage&)> didPasteImage;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace nuvra::compose_screens
