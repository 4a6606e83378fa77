#pragma once

#include "kit/GrowingTextEdit.h"

#include <QImage>
#include <QStringList>

#include <functional>

namespace nuvra::compose_screens {

// The composer's text: plain text only. A pasted picture goes to didPasteImage, and files dropped
// or pasted (a file manager's list) go to didReceiveFiles as their paths: neither enters the text.
class ComposeTextField : public kit::GrowingTextEdit {
    Q_OBJECT
public:
    explicit ComposeTextField(QWidget* parent = nullptr);
    std::function<void(const QImage&)> didPasteImage;
    std::function<void(const QStringList&)> didReceiveFiles;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace nuvra::compose_screens
