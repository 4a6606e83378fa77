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
    setBarColors(theme.toolbarBackground(), theme.toolbarForeground(), theme.toolbarSeparator());
}

void MacColumnNavigationController::compose(const model::Account& account, const std::optional<QString>& initialText,
                                            const std::optional<model::Status>& inReplyTo,
                                            const std::optional<model::Status>& quoting,
                                            const std::optional<QImage>& initialImage) {
    app::SceneOpeners::openComposeWindow(account, initialText, inReplyTo, quoting, initialImage);
}

void MacColumnNavigationController::showMedia(const model::MediaEntity& entity, const std::optional<model::Status>&,
                                              std::optional<qint64>) {
    app::SceneOpeners::openGalleryWindow(account_, entity);
}

void MacColumnNavigationController::showImages(const QList<model::MediaEntity>& entities, int position) {
    app::SceneOpeners::openGalleryWindow(account_, entities, position);
}

} // namespace nuvra::layout
