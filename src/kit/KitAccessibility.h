#pragma once

namespace nuvra::kit {

// Gives the kit's widgets (tables and their rows, collection tiles, rich-text views and their
// links, image views, popovers, sheets, the growing editor) accessible roles, names and actions,
// so a screen reader can read a column and press its rows and buttons. Idempotent; every kit
// widget calls it when it is made.
void installKitAccessibility();

} // namespace nuvra::kit
