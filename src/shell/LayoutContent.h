#pragma once

namespace nuvra::shell {

// Makes the main window show the layout's MainViewController (column strip or compact window, each
// placing its own event banner) and column windows the layout's column container under the banner
// host, in place of the shell's own stand-ins.
void installLayoutContent();

} // namespace nuvra::shell
