/*
 * Both ways of asking for a file take their options from fileDialogOptions, so the theme of the
 * widget they open over decides which dialog appears.
 */
#include "app/FileDialogs.h"

#include "app/SystemAppearance.h"
#include "app/Theme.h"

namespace nuvra::app {

QFileDialog::Options fileDialogOptions(const QWidget* over) {
    const ThemePtr theme = Theme::current(interfaceStyleOf(over));
    // Without a theme the empty options apply, as in a light one.
    if (theme && theme->style() == ThemeStyle::Dark)
        return QFileDialog::DontUseNativeDialog;
    return {};
}

QFileDialog* makeOpenFileDialog(QWidget* over, const QString& caption, const QString& folder, const QString& filter) {
    // The options come first: Qt's dialog takes them before anything else is set.
    auto* dialog = new QFileDialog(over);
    dialog->setOptions(fileDialogOptions(over));
    dialog->setWindowTitle(caption);
    dialog->setDirectory(folder);
    dialog->setNameFilter(filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

QString saveFileName(QWidget* over, const QString& caption, const QString& start, const QString& filter) {
    // Returns only once the user has answered, unlike the dialog above, which its caller opens.
    return QFileDialog::getSaveFileName(over, caption, start, filter, nullptr, fileDialogOptions(over));
}

} // namespace nuvra::app
