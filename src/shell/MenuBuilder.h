#pragma once

class QMenuBar;

namespace nuvra::shell {

// Fills a window's menu bar: the application menu "Nuvra" with "Preferences..." (Ctrl+,), and the
// File menu starting with "New Tweet" (Ctrl+N) and "New Window" (Ctrl+Alt+N), then the desktop's
// usual "Close Window" and "Quit". There is no Edit and no Format menu.
void buildMenu(QMenuBar* menuBar);

// The three commands. newTweet opens a composer for the account of the key main window (else the
// last main window); newWindow opens a main window; openSettings opens the settings of the
// "currentAccount". Each does nothing when it has no account or window to work with.
void newTweet();
void newWindow();
void openSettings();

} // namespace nuvra::shell
