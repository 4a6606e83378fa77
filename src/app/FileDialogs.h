#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

namespace nuvra::app {

// The file dialogs of the application (pictures and videos picked from disk, files saved), made in
// one place so that they follow the theme of the window they open over. In a dark theme that is
// Qt's own dialog, which takes the theme's colours as every dialog does (DialogTheming.h): the
// desktop's dialog would show its own light ones over a dark window. In a light theme the desktop's
// dialog is kept where it has one.

// The options a file dialog over `over` opens with.
QFileDialog::Options fileDialogOptions(const QWidget* over);

// A dialog for opening one existing file, deleted once closed; the caller connects fileSelected and
// opens it.
QFileDialog* makeOpenFileDialog(QWidget* over, const QString& caption, const QString& folder, const QString& filter);

// Asks where to save; empty when the user cancels.
QString saveFileName(QWidget* over, const QString& caption, const QString& start, const QString& filter);

} // namespace nuvra::app
