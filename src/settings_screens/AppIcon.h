#pragma once

#include <QString>

// The application's icon chosen in the settings' icon strip (an index into
// IconPickerViewCell::icons()). The choice is kept under "alternateIconName" (absent for the primary
// icon) and lasts across starts: the launch sets it on every window, and an alternate icon is given
// to the desktop through the user's own copy of the application's desktop entry, whose icon is a
// picture written beside it. Choosing the primary icon again removes both (only when the entry is
// one this class wrote). Main thread.
namespace nuvra::settings_screens::AppIcon {

int storedIndex(); // 0 when nothing or an unknown name is stored
void choose(int index);
// At launch: the stored icon on the application's windows.
void applyStored();

// The user's desktop entry and the picture it names.
QString desktopEntryPath();
QString iconFilePath(int index);

} // namespace nuvra::settings_screens::AppIcon
