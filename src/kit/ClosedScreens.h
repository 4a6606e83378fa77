#pragma once

class QWidget;

namespace nuvra::kit {

// Deletes a screen taken off a stack and, once it is gone, gives back what it held: the decoded
// and shown pictures no other view holds, and the heap's freed memory. Screens closed together
// (a pop to the root) give back once. Main thread only.
void discardClosedScreen(QWidget* screen);

} // namespace nuvra::kit
