/*
 * Keeps one process-wide slot for a chooser and falls back to the application's save dialog while
 * that slot is empty.
 */
#include "layout/SaveFileChooser.h"

#include "app/FileDialogs.h"

namespace nuvra::layout {

namespace {
SaveFileChooser& installed() {
    static SaveFileChooser chooser;
    return chooser;
}

QString saveDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    return app::saveFileName(parent, caption, start, filter);
}
} // namespace

const SaveFileChooser& saveFileChooser() {
    static const SaveFileChooser kDialog = saveDialog;
    // An installed chooser is returned by reference to the slot, so a later setSaveFileChooser()
    // changes it for holders too.
    return installed() ? installed() : kDialog;
}

void setSaveFileChooser(SaveFileChooser chooser) {
    installed() = std::move(chooser);
}

} // namespace nuvra::layout
