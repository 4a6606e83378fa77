#pragma once

namespace nuvra::app {

// What the banner announces (a post's outcome, a message that failed) while no window is open to
// show it: the last window closed while the work was on its way. The latest such announcement is
// kept in the settings and announced again, for every banner, once a window shows: later in this
// run, or at the next launch. Main thread.
class UnheardAnnouncement {
public:
    // Starts keeping what is announced with no window open; once a process, before any work.
    static void listen();
    // Announces the kept one again, if there is one, and forgets it.
    static void tellAgain();
};

} // namespace nuvra::app
