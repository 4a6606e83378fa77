#pragma once

#include "app/ResponderTheme.h"
#include "layout/NavigationHost.h"
#include "model/ColumnType.h"
#include "kit/NavigationStack.h"

#include <optional>

namespace nuvra::layout {

// The container of one column of a desktop window: every column of the column strip, the content
// column of the compact window and the root of a column window. A NavigationHost whose screens
// push onto its own stack; the composer and large media open separate windows, and it has no
// menu. Its creator sets the column type and pushes the root screen from makeColumnViewController.
class DesktopColumnNavigationController : public kit::NavigationStack,
                                          public NavigationHost,
                                          public app::ResponderTheme {
    Q_OBJECT
public:
    DesktopColumnNavigationController(const model::Account& account, bool docked, QWidget* parent = nullptr);

    // Set once, right after creation; the strip keeps a column across a rebuild only when its
    // type is set and equal.
    const std::optional<model::ColumnType>& columnType() const { return columnType_; }
    void setColumnType(const model::ColumnType& type) { columnType_ = type; }

    const model::Account& account() const override { return account_; }
    bool docked() const override { return docked_; }
    QWidget* hostWidget() override { return this; }
    void push(QWidget* screen) override { NavigationStack::push(screen, true); }
    void showMenu() override {}
    // The bar takes the theme's toolbar colours.
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void compose(const model::Account& account, const app::ComposeContent& content) override;
    void showMedia(const model::MediaEntity& entity, const MediaContext& context) override;
    void showImages(const QList<model::MediaEntity>& entities, int position) override;

private:
    model::Account account_;
    bool docked_;
    std::optional<model::ColumnType> columnType_;
};

} // namespace nuvra::layout
