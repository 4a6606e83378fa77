#pragma once

namespace nuvra::shell {

// The platform's default font may name a generic family ("Sans Serif") that fontconfig maps to an
// installed one. Text in it then gets two font engines per size and weight, each loading its own
// glyphs: the generic one, and the installed family again as the first fallback, tried for every
// character the first lacks (emoji, CJK). This names the installed family in the application's
// font, which leaves one. Call before the first window is built.
void nameTheDefaultFontFamily();

} // namespace nuvra::shell
