/*
 * Sends what a column's screens ask for outside their own stack to SceneOpeners: composing and
 * viewing media each open a window. The stack itself only recolours its bar when the theme
 * changes.
 */
#include "layout/DesktopColumnNavigationController.h"

#include "app/SceneOpeners.h"

namespace nuvra::layout {

DesktopColumnNavigationController::DesktopColumnNavigationController(const model::Account& account, bool docked,
                                                                     QWidget* parent)
    : NavigationStack(parent), account_(account), docked_(docked) {
    setObjectName(QStringLiteral("DesktopColumnNavigationController"));
    registerForThemeChanges();
}

void DesktopColumnNavigationController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    setBarColors(theme.toolbarBackground(), theme.toolbarForeground(), theme.toolbarSeparator());
}

// Composes for the account passed in, which may differ from the column's own; the two media
// methods below use account_.
void DesktopColumnNavigationController::compose(const model::Account& account, const app::ComposeContent& content) {
    app::SceneOpeners::openComposeWindow(account, content);
}

void DesktopColumnNavigationController::showMedia(const model::MediaEntity& entity, const MediaContext&) {
    app::SceneOpeners::openGalleryWindow(account_, entity);
}

void DesktopColumnNavigationController::showImages(const QList<model::MediaEntity>& entities, int position) {
    app::SceneOpeners::openGalleryWindow(account_, entities, position);
}

} // namespace nuvra::layout
