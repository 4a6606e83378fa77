#pragma once

#include "app/ResponderTheme.h"
#include "layout/SidebarProvider.h"
#include "model/Account.h"

#include <QWidget>

class QPushButton;

namespace nuvra::layout {

// What the two sidebars share: the opaque theme background shown until the sidebar first
// appears (then it fades out and the window's material shows through), the hairline on the
// trailing edge and the round compose button 18 points from the leading and bottom edges.
class SidebarBase : public QWidget, public SidebarProvider, public app::ResponderTheme {
    Q_OBJECT
public:
    SidebarBase(const model::Account& account, QWidget* parent = nullptr);

    const model::Account& account() const { return account_; }
    QPushButton* composeButton() const { return composeButton_; }
    QWidget* backgroundView() const { return backgroundView_; }
    int composeButtonMidY() const override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    // Lays out background, separator and compose button; subclasses place their content between
    // `top` and the compose button.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void composeTweet();

    model::Account account_;

private:
    QWidget* backgroundView_;
    QWidget* separator_;
    QPushButton* composeButton_;
    QColor background_;
};

} // namespace nuvra::layout
