#pragma once

#include "app/ResponderTheme.h"
#include "layout/FloatingComposeMenu.h"
#include "model/Account.h"
#include "platform/NotificationCenter.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <vector>

class QScrollArea;

namespace nuvra::status {
class AvatarView;
}

namespace nuvra::layout {

class ComposeButton;
class Sidebar;

// What the tablet's column sidebar asks of its column area.
class SidebarDelegate {
public:
    virtual ~SidebarDelegate() = default;
    virtual void sidebarDidSelectAvatar(Sidebar* sidebar) = 0;
    virtual void sidebarDidSelectCompose(Sidebar* sidebar) = 0;
    virtual void sidebarDidSelectColumn(Sidebar* sidebar, int index) = 0;
    // A long press on the compose button let go over another account.
    virtual void sidebarDidSelectAccount(Sidebar* sidebar, const model::Account& account) = 0;
};

// A row of the column sidebar: the column kind's icon, with its title under it in the labelled
// kind, and a small unread dot. A click is the row's selection.
class ColumnIndicatorViewCell : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    ColumnIndicatorViewCell(bool labelled, QWidget* parent = nullptr);

    void configure(const QString& title, const QString& icon);
    QLabel* icon() const { return icon_; }
    QLabel* label() const { return label_; }
    bool isLabelled() const { return labelled_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setupLayout();
    void paintIcon();

    bool labelled_;
    QLabel* icon_;
    QLabel* label_;
    QWidget* unreadIndicator_;
    QString iconName_;
    QColor tint_ = QColor(29, 161, 242);
};

// The narrow strip at the left of the tablet's column area: the account's avatar (opens the menu),
// one row per stored column (brings it into view), and the compose button, whose long press fans
// out the other accounts. Rows follow the columns on onColumnsUpdate and "showTabLabels" on
// onAppearanceChange. Main thread only.
class Sidebar : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    explicit Sidebar(const model::Account& account, QWidget* parent = nullptr);
    ~Sidebar() override;

    void setDelegate(SidebarDelegate* delegate) { delegate_ = delegate; }
    const model::Account& account() const { return account_; }
    status::AvatarView* avatar() const { return avatar_; }
    ComposeButton* composeButton() const { return composeButton_; }
    FloatingComposeMenu* floatingComposeMenu() const { return floatingComposeMenu_; }
    int count() const { return int(rows_.size()); }
    ColumnIndicatorViewCell* rowAt(int index) const;
    bool showTabLabels() const { return showTabLabels_; }

    void onColumnsUpdate();
    void onAppearanceChange();
    void didSelectAvatar();
    void didSelectCompose();
    void didSelectRow(int index);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeViews();

    SidebarDelegate* delegate_ = nullptr;
    model::Account account_;
    status::AvatarView* avatar_;
    QScrollArea* columnsTableView_;
    QWidget* rowsView_;
    QWidget* separator_;
    ComposeButton* composeButton_;
    QPointer<FloatingComposeMenu> floatingComposeMenu_;
    std::vector<ColumnIndicatorViewCell*> rows_;
    std::vector<platform::NotificationToken> observations_;
    bool showTabLabels_;
};

} // namespace nuvra::layout
