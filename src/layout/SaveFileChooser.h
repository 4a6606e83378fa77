#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace nuvra::layout {

// Asks where to save a file: the path chosen, or an empty string when the user cancelled. The
// desktop's save dialog; replaced in tests.
using SaveFileChooser =
    std::function<QString(QWidget* parent, const QString& caption, const QString& start, const QString& filter)>;
const SaveFileChooser& saveFileChooser();
// Installs a chooser (tests); an empty one restores the save dialog.
void setSaveFileChooser(SaveFileChooser chooser);

} // namespace nuvra::layout
