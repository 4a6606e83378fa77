#pragma once

#include <QString>
#include <optional>

namespace nuvra::layout {

// Which layout a main window uses: the desktop strip (or the compact window), the tablet's paging
// columns beside a menu, or the phone's tabs.
enum class InterfaceIdiom { desktop, tablet, phone };

// "desktop", "tablet", "phone"; any other text gives none.
std::optional<InterfaceIdiom> interfaceIdiomFromName(const QString& name);
QString interfaceIdiomName(InterfaceIdiom idiom);

// The "interfaceIdiom" setting; desktop when it is absent or holds another text.
InterfaceIdiom interfaceIdiom();
std::optional<InterfaceIdiom> storedInterfaceIdiom();
void setInterfaceIdiom(InterfaceIdiom idiom);

// The layout a touch-only device (a touch screen and no mouse) gets: the phone's under 600
// logical pixels wide, the tablet's from there on; none when the device has a mouse or no touch
// screen.
std::optional<InterfaceIdiom> idiomForDevice(bool hasTouchScreen, bool hasMouse, int screenWidth);

// Settles the setting at launch: an idiom given on the command line is stored; otherwise, on a
// first launch (nothing stored) of a touch-only device, the layout that suits its screen is
// stored. Returns false when `commandLine` names no idiom. Main thread.
bool settleInterfaceIdiomAtLaunch(const std::optional<QString>& commandLine);

} // namespace nuvra::layout
