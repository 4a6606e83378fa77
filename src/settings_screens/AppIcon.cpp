/*
 * Applies the chosen icon in three places: the open windows, the stored setting and the user's own
 * desktop entry. choose() does all three, while applyStored() only restores the windows from the
 * setting. The setting, the picture's file name and the marker line all use the icon's name from
 * IconPickerViewCell::icons(), where index 0 is the primary icon and has nothing stored. A desktop
 * entry without the marker belongs to the user and is neither overwritten nor removed.
 */
#include "settings_screens/AppIcon.h"

#include "platform/LogCategories.h"
#include "platform/SettingsKeys.h"
#include "settings/Default.h"
#include "settings_screens/SettingsViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

namespace nuvra::settings_screens::AppIcon {

namespace {

// Marks a desktop entry as the one written here, so a user's own entry is never removed.
constexpr QLatin1StringView kMarker{"X-Nuvra-Alternate-Icon="};

// On Linux this is the user's XDG data folder, which desktops search before the system's, so an
// entry there hides the installed one of the same file name.
QString dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void applyToWindows(int index) {
    QApplication::setWindowIcon(IconPickerViewCell::iconAt(index));
    // Windows already open keep an icon of their own only when one was set on them; these follow.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isWindow() && !window->isHidden())
            window->setWindowIcon(QApplication::windowIcon());
}

// A file that is missing or cannot be read counts as not ours.
bool isOurEntry(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(QByteArray(kMarker.data(), kMarker.size()));
}

void removeDesktopEntry() {
    if (isOurEntry(desktopEntryPath()))
        QFile::remove(desktopEntryPath());
    // Starts at 1 because choose() writes no picture for the primary icon. Removing a file that
    // does not exist merely fails, so all alternates can be tried.
    for (size_t i = 1; i < IconPickerViewCell::icons().size(); ++i)
        QFile::remove(iconFilePath(int(i)));
}

bool writeDesktopEntry(int index) {
    const QString entryPath = desktopEntryPath();
    // The exists test is needed beside the marker test: a missing entry is not ours either, yet it
    // may be written. Checking before the picture is saved leaves nothing behind when the entry is
    // the user's.
    if (QFile::exists(entryPath) && !isOurEntry(entryPath))
        return false; // the user's own entry

    QFile templateFile(QStringLiteral(":/nuvra/nuvra.desktop"));
    if (!templateFile.open(QIODevice::ReadOnly))
        return false;
    const QString iconPath = iconFilePath(index);
    if (!QDir().mkpath(QFileInfo(iconPath).absolutePath()) || !QDir().mkpath(QFileInfo(entryPath).absolutePath()))
        return false;
    if (!IconPickerViewCell::iconAt(index).pixmap(256, 256).save(iconPath, "PNG"))
        return false;
    QStringList lines = QString::fromUtf8(templateFile.readAll()).split(QLatin1Char('\n'));
    // Only the application's own icon changes; the actions keep theirs.
    for (QString& line : lines) {
        // The actions' groups end the search, so an Icon line after the first of them is not
        // touched.
        if (line.startsWith(QLatin1String("[Desktop Action ")))
            break;
        if (line.startsWith(QLatin1String("Icon=")))
            line = QStringLiteral("Icon=") + iconPath;
    }
    // The marker becomes the second line, below the template's first. isOurEntry looks for it
    // anywhere in the file.
    lines.insert(std::min<qsizetype>(1, lines.size()), kMarker + IconPickerViewCell::icons()[size_t(index)].first);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the former entry whole.
    QSaveFile entry(entryPath);
    if (!entry.open(QIODevice::WriteOnly))
        return false;
    entry.write(lines.join(QLatin1Char('\n')).toUtf8());
    return entry.commit();
}

} // namespace

QString desktopEntryPath() {
    return QDir(dataFolder()).filePath(QStringLiteral("applications/nuvra.desktop"));
}

// The index must be a valid one for icons(); it is not checked here.
QString iconFilePath(int index) {
    return QDir(dataFolder())
        .filePath(QStringLiteral("nuvra/icons/") + IconPickerViewCell::icons()[size_t(index)].first +
                  QStringLiteral(".png"));
}

// The name is stored rather than the index, so reordering the icons keeps the user's choice. The
// name of the third icon, for instance, gives 2.
int storedIndex() {
    const std::optional<QString> name = settings::Default::kAlternateIconName.get();
    if (!name)
        return 0;
    const auto& icons = IconPickerViewCell::icons();
    for (size_t i = 1; i < icons.size(); ++i)
        if (icons[i].first == *name)
            return int(i);
    return 0;
}

void choose(int index) {
    const auto& icons = IconPickerViewCell::icons();
    if (index < 0 || size_t(index) >= icons.size())
        return;
    applyToWindows(index);
    if (index == 0) {
        settings::Default::kAlternateIconName.remove();
        removeDesktopEntry();
        return;
    }
    // Stored before the desktop entry is tried: if that fails, the windows still get this icon at
    // the next launch and only the desktop keeps the former one.
    settings::Default::kAlternateIconName.set(icons[size_t(index)].first);
    if (!writeDesktopEntry(index))
        qCWarning(lcApp) << "the desktop entry keeps its icon:" << desktopEntryPath()
                         << "is the user's own or could not be written";
}

void applyStored() {
    applyToWindows(storedIndex());
}

} // namespace nuvra::settings_screens::AppIcon
