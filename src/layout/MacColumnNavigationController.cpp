/*
 * Hosts the screens of one column and sends composing and media viewing to separate windows
 * through SceneOpeners, so the column's own stack stays as it was. The bar takes its colours from
 * the theme.
 */
#include "layout/MacColumnNavigationController.h"

#include "app/SceneOpeners.h"

namespace nuvra::layout {

MacColumnNavigationController::MacColumnNavigationController(const model::Account& account, bool docked,
                                                             QWidget* parent)
    : NavigationStack(parent), account_(account), docked_(docked) {
    setObjectName(QStringLiteral("MacColumnNavigationController"));
    registerForThemeChanges();
}

void MacColumnNavigationController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    // The toolbar colours are used, and both tints passed in are ignored.
    setBarColors(theme.toolbarBackground(), theme.toolbarForeground(), theme.toolbarSeparator());
}

void MacColumnNavigationController::compose(const model::Account& account, const app::ComposeContent& content) {
    app::SceneOpeners::openComposeWindow(account, content);
}

// The media context is not passed on: the gallery gets the entity and this column's account.
void MacColumnNavigationController::showMedia(const model::MediaEntity& entity, const MediaContext&) {
    app::SceneOpeners::openGalleryWindow(account_, entity);
}

// The position is handed over unchanged, with no check against the list's length.
void MacColumnNavigationController::showImages(const QList<model::MediaEntity>& entities, int position) {
    app::SceneOpeners::openGalleryWindow(account_, entities, position);
}

} // namespace nuvra::layout
