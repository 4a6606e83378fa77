/*
 * Maps a palette's colours onto Qt's colour roles for lists, text fields, menus and dialogs. For
 * each kind one method builds the QPalette and a matching apply method sets it on a widget. List
 * and field palettes start from the widget's own, so unnamed roles survive; menu and dialog
 * palettes start from a default QPalette and owe nothing to the widget's earlier colours. The tint
 * comes from the caller, not from tint_, which lets the user's accent colour take its place.
 */
#include "app/Theme.h"

#include "app/ReadableColor.h"
#include "kit/PaletteColors.h"

#include <QWidget>

namespace nuvra::app {

// Window and Base both get the background, so the area around the rows matches the rows. Alternate
// rows use the secondary background whatever is passed in, so on a list that is itself on the
// secondary background they do not stand out. The selected text's colour is not set and stays that
// of the base palette.
QPalette Theme::listPalette(const QColor& background, const QColor& tint, const QPalette& base) const {
    return kit::withColors(base, {{QPalette::Window, background},
                                  {QPalette::Base, background},
                                  {QPalette::AlternateBase, secondaryBackground_},
                                  {QPalette::WindowText, primaryTextColor_},
                                  {QPalette::Text, primaryTextColor_},
                                  {QPalette::ButtonText, primaryTextColor_},
                                  {QPalette::Button, toolbarBackground_},
                                  {QPalette::PlaceholderText, secondaryTextColor_},
                                  {QPalette::Highlight, tint},
                                  {QPalette::Link, tint},
                                  {QPalette::Mid, quotedBorder_}});
}

QPalette Theme::textFieldPalette(const QColor& tint, const QPalette& base) const {
    // Window is left alone: only the field's inside changes, not the surface around it.
    return kit::withColors(base, {{QPalette::Base, secondaryBackground_},
                                  {QPalette::Text, primaryTextColor_},
                                  {QPalette::PlaceholderText, secondaryTextColor_},
                                  {QPalette::Highlight, tint}});
}

QPalette Theme::menuPalette(const QColor& tint) const {
    // Light, Mid and Dark share one colour, so a line or bevel that a style draws in two tones
    // comes out flat. Highlighted text is white whatever the tint, unlike in dialogPalette, where
    // it is chosen to suit the tint.
    QPalette palette = kit::withColors(QPalette(), {{QPalette::Window, mainBackground_},
                                                    {QPalette::Base, mainBackground_},
                                                    {QPalette::Button, mainBackground_},
                                                    {QPalette::WindowText, primaryTextColor_},
                                                    {QPalette::Text, primaryTextColor_},
                                                    {QPalette::ButtonText, primaryTextColor_},
                                                    {QPalette::PlaceholderText, secondaryTextColor_},
                                                    {QPalette::Highlight, tint},
                                                    {QPalette::HighlightedText, Qt::white},
                                                    {QPalette::Mid, quotedBorder_},
                                                    {QPalette::Light, quotedBorder_},
                                                    {QPalette::Dark, quotedBorder_},
                                                    {QPalette::Link, tint}});
    // Comes after the general colours and touches the Disabled group alone, so active and inactive
    // entries keep the primary colour.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondaryTextColor_);
    return palette;
}

QPalette Theme::dialogPalette(const QColor& tint) const {
    // The window and its fields take different backgrounds so that fields show against the dialog:
    // in the black palette the window is "333" and the fields "0a0a0a". Shadow is set along with
    // the other frame roles, so no frame edge falls back to the default palette's shade.
    QPalette palette = kit::withColors(QPalette(), {{QPalette::Window, alertBackground_},
                                                    {QPalette::Base, secondaryBackground_},
                                                    {QPalette::AlternateBase, secondaryBackground_},
                                                    {QPalette::Button, secondaryBackground_},
                                                    {QPalette::WindowText, primaryTextColor_},
                                                    {QPalette::Text, primaryTextColor_},
                                                    {QPalette::ButtonText, primaryTextColor_},
                                                    {QPalette::PlaceholderText, secondaryTextColor_},
                                                    {QPalette::Highlight, tint},
                                                    {QPalette::HighlightedText, readableTextOn(tint)},
                                                    {QPalette::Mid, quotedBorder_},
                                                    {QPalette::Light, quotedBorder_},
                                                    {QPalette::Dark, quotedBorder_},
                                                    {QPalette::Shadow, quotedBorder_},
                                                    {QPalette::Link, tint}});
    // Without this, disabled buttons and texts would look the same as enabled ones, since the list
    // above gives them the primary colour.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondaryTextColor_);
    return palette;
}

void Theme::applyListPalette(QWidget* widget, const QColor& background, const QColor& tint) const {
    // The widget's present palette is the base, so applying another theme later overwrites the
    // same roles and keeps the rest. The widget must not be null.
    widget->setPalette(listPalette(background, tint, widget->palette()));
    // A plain child widget does not paint its Window colour by itself; without this the parent's
    // background would show through.
    widget->setAutoFillBackground(true);
}

void Theme::applyTextFieldPalette(QWidget* widget, const QColor& tint) const {
    // No background fill is requested here: a text field paints its own inside from Base.
    widget->setPalette(textFieldPalette(tint, widget->palette()));
}

void Theme::applyMenuPalette(QWidget* widget, const QColor& tint) const {
    // Replaces whatever palette the widget had, so colours set on it earlier are lost unless
    // menuPalette sets them too.
    widget->setPalette(menuPalette(tint));
}

void Theme::applyDialogPalette(QWidget* widget, const QColor& tint) const {
    // Children that have no palette of their own inherit these colours through Qt's palette
    // propagation; roles set directly on a child stay as they are.
    widget->setPalette(dialogPalette(tint));
}

} // namespace nuvra::app
