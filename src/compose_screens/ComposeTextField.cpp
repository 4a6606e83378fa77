/*
 * Sorts what is pasted or dropped into the composer's text: local files first, then a picture, and
 * what remains goes to the base class as text. Files and pictures are handed to the callbacks and
 * never inserted.
 */
#include "compose_screens/ComposeTextField.h"

#include <QMimeData>
#include <QUrl>

namespace nuvra::compose_screens {

namespace {
QStringList localFiles(const QMimeData* source) {
    QStringList paths;
    if (source->hasUrls())
        for (const QUrl& url : source->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
    return paths;
}
} // namespace

ComposeTextField::ComposeTextField(QWidget* parent) : kit::GrowingTextEdit(parent) {
    setAcceptRichText(false);
    setAccessibleName(tr("Tweet text"));
}

bool ComposeTextField::canInsertFromMimeData(const QMimeData* source) const {
    // Without the first two tests a plain text field could turn files and pictures away before
    // insertFromMimeData sees them.
    return source->hasImage() || !localFiles(source).isEmpty() || kit::GrowingTextEdit::canInsertFromMimeData(source);
}

void ComposeTextField::insertFromMimeData(const QMimeData* source) {
    // Files first: a file manager's data may also carry the paths as text, and a picture's file
    // is its original bytes.
    if (const QStringList files = localFiles(source); !files.isEmpty()) {
        if (didReceiveFiles)
            didReceiveFiles(files);
        // Returns even with no callback set, so the paths do not fall through into the text.
        return;
    }
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        // Image data that does not convert to a QImage gives a null one, which is dropped without
        // a call.
        if (didPasteImage && !image.isNull())
            didPasteImage(image);
        return;
    }
    kit::GrowingTextEdit::insertFromMimeData(source);
}

} // namespace nuvra::compose_screens
