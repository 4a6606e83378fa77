#include "compose_screens/ComposeTextField.h"

#include <QMimeData>

namespace nuvra::compose_screens {

ComposeTextField::ComposeTextField(QWidget* parent) : kit::GrowingTextEdit(parent) {
    setAcceptRichText(false);
    setAccessibleName(tr("Tweet text"));
}

bool ComposeTextField::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasImage() || kit::GrowingTextEdit::canInsertFromMimeData(source);
}

void ComposeTextField::insertFromMimeData(const QMimeData* source) {
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (didPasteImage && !image.isNull())
            didPasteImage(image);
        return;
    }
    kit::GrowingTextEdit::insertFromMimeData(source);
}

} // namespace nuvra::compose_screens
