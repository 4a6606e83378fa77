/*
 * Holds the table that ties each icon name to its SVG in the Qt resource and says whether callers
 * may recolour the drawing. Icons.cpp reads it in two ways: find() indexes the rows by name, once,
 * for has(), pixmap() and the icons' engine, and names() walks them in the order written here. A
 * new row is enough to make a name known, but its drawing must also be in the resource. No drawing
 * is opened here; a path is first used when pixmap() has to render that icon.
 */
#include "kit/Icons.h"

// Generated list: symbol and asset names and their drawings in the icon resource.
namespace nuvra::kit::Icons {

// Hands out the one table by reference. find() keeps pointers to its rows for the rest of the run,
// so the vector must stay as it was built: growing or reordering it later would leave those
// pointers dangling or on another row.
const std::vector<IconEntry>& entries() {
    // Built on the first call, which C++ makes thread-safe, so it does not depend on the order in
    // which source files initialise their statics. Names match exactly, capitals, dots and spaces
    // included: "Close" is found, "close" is not. A path is its name in lower case with a hyphen
    // for each dot or space: "heart.fill" gives heart-fill.svg, "Mark All Read" gives
    // mark-all-read.svg. Keep names unique, since the map in find() holds only the last of two
    // equal ones. A row ending in false keeps its own colours whatever colour pixmap() is given.
    static const std::vector<IconEntry> list = {
        {QStringLiteral("heart"), QStringLiteral(":/nuvra/icons/heart.svg"), true},
        {QStringLiteral("heart.fill"), QStringLiteral(":/nuvra/icons/heart-fill.svg"), true},
        {QStringLiteral("arrow.2.squarepath"), QStringLiteral(":/nuvra/icons/arrow-2-squarepath.svg"), true},
        {QStringLiteral("arrowshape.turn.up.left"), QStringLiteral(":/nuvra/icons/arrowshape-turn-up-left.svg"), true},
        {QStringLiteral("quote.bubble"), QStringLiteral(":/nuvra/icons/quote-bubble.svg"), true},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral(":/nuvra/icons/square-and-arrow-up.svg"), true},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral(":/nuvra/icons/square-and-arrow-down.svg"), true},
        {QStringLiteral("square.and.pencil"), QStringLiteral(":/nuvra/icons/square-and-pencil.svg"), true},
        {QStringLiteral("magnifyingglass"), QStringLiteral(":/nuvra/icons/magnifyingglass.svg"), true},
        {QStringLiteral("plus"), QStringLiteral(":/nuvra/icons/plus.svg"), true},
        {QStringLiteral("xmark"), QStringLiteral(":/nuvra/icons/xmark.svg"), true},
        {QStringLiteral("xmark.octagon"), QStringLiteral(":/nuvra/icons/xmark-octagon.svg"), true},
        {QStringLiteral("ellipsis"), QStringLiteral(":/nuvra/icons/ellipsis.svg"), true},
        {QStringLiteral("photo"), QStringLiteral(":/nuvra/icons/photo.svg"), true},
        {QStringLiteral("person.crop.circle"), QStringLiteral(":/nuvra/icons/person-crop-circle.svg"), true},
        {QStringLiteral("line.horizontal.3.decrease"), QStringLiteral(":/nuvra/icons/line-horizontal-3-decrease.svg"),
         true},
        {QStringLiteral("list.triangle"), QStringLiteral(":/nuvra/icons/list-triangle.svg"), true},
        {QStringLiteral("list.bullet.indent"), QStringLiteral(":/nuvra/icons/list-bullet-indent.svg"), true},
        {QStringLiteral("rectangle.stack"), QStringLiteral(":/nuvra/icons/rectangle-stack.svg"), true},
        {QStringLiteral("sparkles.rectangle.stack"), QStringLiteral(":/nuvra/icons/sparkles-rectangle-stack.svg"),
         true},
        {QStringLiteral("at"), QStringLiteral(":/nuvra/icons/at.svg"), true},
        {QStringLiteral("number"), QStringLiteral(":/nuvra/icons/number.svg"), true},
        {QStringLiteral("mail"), QStringLiteral(":/nuvra/icons/mail.svg"), true},
        {QStringLiteral("tray.full"), QStringLiteral(":/nuvra/icons/tray-full.svg"), true},
        {QStringLiteral("play.fill"), QStringLiteral(":/nuvra/icons/play-fill.svg"), true},
        {QStringLiteral("pause.fill"), QStringLiteral(":/nuvra/icons/pause-fill.svg"), true},
        {QStringLiteral("chevron.down"), QStringLiteral(":/nuvra/icons/chevron-down.svg"), true},
        {QStringLiteral("safari"), QStringLiteral(":/nuvra/icons/safari.svg"), true},
        {QStringLiteral("bookmark"), QStringLiteral(":/nuvra/icons/bookmark.svg"), true},
        {QStringLiteral("bookmark.circle"), QStringLiteral(":/nuvra/icons/bookmark-circle.svg"), true},
        {QStringLiteral("checkmark.circle"), QStringLiteral(":/nuvra/icons/checkmark-circle.svg"), true},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral(":/nuvra/icons/exclamationmark-circle.svg"), true},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral(":/nuvra/icons/arrow-up-arrow-down.svg"), true},
        {QStringLiteral("arrow.right.arrow.left"), QStringLiteral(":/nuvra/icons/arrow-right-arrow-left.svg"), true},
        {QStringLiteral("doc.on.doc"), QStringLiteral(":/nuvra/icons/doc-on-doc.svg"), true},
        {QStringLiteral("doc.plaintext"), QStringLiteral(":/nuvra/icons/doc-plaintext.svg"), true},
        {QStringLiteral("speaker.slash"), QStringLiteral(":/nuvra/icons/speaker-slash.svg"), true},
        {QStringLiteral("Close"), QStringLiteral(":/nuvra/icons/close.svg"), true},
        {QStringLiteral("Checkmark"), QStringLiteral(":/nuvra/icons/checkmark.svg"), true},
        {QStringLiteral("Send"), QStringLiteral(":/nuvra/icons/send.svg"), true},
        {QStringLiteral("Mark All Read"), QStringLiteral(":/nuvra/icons/mark-all-read.svg"), true},
        {QStringLiteral("Emoji"), QStringLiteral(":/nuvra/icons/emoji.svg"), true},
        {QStringLiteral("Settings"), QStringLiteral(":/nuvra/icons/settings.svg"), true},
        {QStringLiteral("Popover Arrow"), QStringLiteral(":/nuvra/icons/popover-arrow.svg"), true},
        {QStringLiteral("Night Mode Active"), QStringLiteral(":/nuvra/icons/night-mode-active.svg"), true},
        {QStringLiteral("Logo"), QStringLiteral(":/nuvra/icons/logo.svg"), true},
        {QStringLiteral("Verified Badge"), QStringLiteral(":/nuvra/icons/verified-badge.svg"), false},
        {QStringLiteral("Video Overlay"), QStringLiteral(":/nuvra/icons/video-overlay.svg"), true},
        {QStringLiteral("Giphy Light"), QStringLiteral(":/nuvra/icons/giphy-light.svg"), false},
        {QStringLiteral("Giphy Dark"), QStringLiteral(":/nuvra/icons/giphy-dark.svg"), false},
    };
    // The static outlives the call, so callers may hold the reference, or pointers to rows,
    // without owning anything.
    return list;
}

} // namespace nuvra::kit::Icons
