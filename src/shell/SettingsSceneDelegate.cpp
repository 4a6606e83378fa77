/*
 * Builds the settings window for one account and fills its content stack from a list of panes.
 * connect() resolves the account, lays out the list and the stack, then selects the first row.
 * That selection, like later ones, goes through showPane() and makePane(), which create a new
 * screen and make it the root of the stack. Several panes get this object as their delegate, and
 * their requests for a columns editor, a profile or a link come back through the methods at the
 * end.
 */
#include "shell/SettingsSceneDelegate.h"

#include "app/EventBannerHost.h"
#include "app/ResponderTheme.h"
#include "kit/PaletteColors.h"
#include "layout/BrowserChoice.h"
#include "layout/ColumnsEditorViewController.h"
#include "layout/InterfaceIdiom.h"
#include "layout/NavigationHostViewController.h"
#include "settings_screens/AboutViewController.h"
#include "settings_screens/AppearanceSettingsViewController.h"
#include "settings_screens/FiltersViewController.h"
#include "settings_screens/GeneralSettings.h"
#include "settings_screens/GestureSettingViewController.h"
#include "settings_screens/SettingsViewController.h"
#include "settings_screens/ThemeSettingViewController.h"
#include "shell/ResolveAccount.h"
#include "status/StatusFonts.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>

namespace nuvra::shell {

namespace {

// The values are row numbers of the pane list, so their order must match paneTitles(): row 3 is
// both "Theme" and theme. A new pane needs its place in both, and a case in makePane().
enum Pane { general, settingsList, appearance, theme, gestures, filters, about };

// The pane list beside the content, coloured as a sidebar.
class PaneList : public QListWidget, public app::ResponderTheme {
public:
    PaneList() {
        setFrameShape(QFrame::NoFrame);
        setFixedWidth(180);
        setAccessibleName(tr("Settings panes"));
        setFont(status::systemFont(14));
        setSpacing(2);
        // Comes last, once the list is set up, as it makes the list open to theme callbacks.
        registerForThemeChanges();
    }
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) override {
        kit::setPaletteColors(this, {{QPalette::Base, theme.mainBackground()},
                                     {QPalette::Window, theme.mainBackground()},
                                     {QPalette::Text, theme.primaryTextColor()},
                                     {QPalette::Highlight, tint},
                                     {QPalette::HighlightedText, Qt::white}});
    }
};

// Closes the settings window on an Escape that nothing inside took (a pushed screen goes back first).
class CloseOnEscape : public QObject {
public:
    using QObject::QObject;
    // Returning false lets the event go on to its normal handling. Installed on the window itself,
    // the filter sees an Escape only after the focused widget and its parents have left it
    // unhandled. Escape with a modifier such as Shift is let through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !widget->isWindow())
            return false;
        widget->close();
        return true;
    }
};

} // namespace

SettingsSceneDelegate::SettingsSceneDelegate(QObject* parent) : SceneDelegate(parent) {}

QStringList SettingsSceneDelegate::paneTitles() {
    return {QStringLiteral("General"), QStringLiteral("Settings"),       QStringLiteral("Appearance"),
            QStringLiteral("Theme"),   QStringLiteral("Swipe Gestures"), QStringLiteral("Filters"),
            QStringLiteral("About")};
}

void SettingsSceneDelegate::connect(const std::optional<app::UserActivity>& activity) {
    std::optional<QString> accountId;
    // The type is checked because toString() would also turn a number into text. An id stored as
    // the number 42 counts as absent, and the current account is used instead.
    if (activity && activity->userInfo.value(app::ActivityKeys::kAccountId).typeId() == QMetaType::QString)
        accountId = activity->userInfo.value(app::ActivityKeys::kAccountId).toString();
    account_ = resolveAccount(accountId);
    // Returning before makeWindow() leaves window() null, which tells SceneSessions::activate() to
    // drop the scene.
    if (account_.isNull())
        return; // no account: no window
    // Kept as it came, for the next launch. If the request had no activity,
    // stateRestorationActivity() has none to give and the window is not stored.
    activity_ = activity;

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    panes_ = new PaneList;
    panes_->addItems(paneTitles());
    row->addWidget(panes_);
    stack_ = new layout::NavigationHostViewController(account_, false);
    row->addWidget(stack_, 1);
    auto* host = new app::EventBannerHost(content);

    DesktopWindow* window = makeWindow();
    window->setRootViewController(host);
    window->setWindowTitle(QStringLiteral("Settings"));
    window->setMinimumSize(kMinimumSize);
    window->resize(kMinimumSize);
    window->installEventFilter(new CloseOnEscape(window));
    // Connected before the row is set and after stack_ exists, so that selecting the first row
    // builds the general pane through showPane(). With the order reversed the window would open
    // with an empty stack.
    QObject::connect(panes_, &QListWidget::currentRowChanged, this, &SettingsSceneDelegate::showPane);
    panes_->setCurrentRow(general);
    window->show();
    // A new settings window takes the keyboard: the arrows move through its panes at once.
    window->raise();
    window->activateWindow();
    panes_->setFocus();
}

// Makes a new screen on each call and caches none, so returning to a pane starts it afresh. An
// index outside Pane, such as 7, gives null.
QWidget* SettingsSceneDelegate::makePane(int index) {
    switch (Pane(index)) {
    case general: return new settings_screens::GeneralSettings(new settings_screens::Settings, this);
    case settingsList: return new settings_screens::SettingsViewController(account_, this);
    case appearance: return new settings_screens::AppearanceSettingsViewController;
    case theme: return new settings_screens::ThemeSettingViewController;
    case gestures: return new settings_screens::GestureSettingViewController;
    case filters: return new settings_screens::FiltersViewController(account_);
    case about: return new settings_screens::AboutViewController(account_, this);
    }
    return nullptr;
}

void SettingsSceneDelegate::showPane(int index) {
    // The list reports row -1 when it has no current row; the stack then keeps what it shows.
    // stack_ is a QPointer and reads null once the window's widgets are gone.
    if (!stack_ || index < 0)
        return;
    if (QWidget* pane = makePane(index))
        stack_->setRoot(pane);
}

void SettingsSceneDelegate::presentColumnsEditor(const model::Account& account) {
    // Pushed over the current pane, not set as the root, so the user can go back to the pane that
    // asked. It edits the account passed in, which need not be the window's own.
    if (stack_)
        stack_->push(new layout::ColumnsEditorViewController(account));
}

void SettingsSceneDelegate::showProfile(const QString& screenName, const model::Account&) {
    // The stack acts for the window's account, which is the account the About screen was made for.
    if (stack_)
        stack_->showUser(screenName);
}

QStringList SettingsSceneDelegate::installedBrowsers() const {
    return layout::BrowserChoice::installedBrowsers();
}

// Decided by the interface idiom at the time of the call, not by the size of this window.
bool SettingsSceneDelegate::offersColumnCount() const {
    return layout::interfaceIdiom() == layout::InterfaceIdiom::tablet;
}

void SettingsSceneDelegate::openLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // Mail links go to the desktop's own handler, since the browser choice is meant for pages.
    // Other schemes go through that choice.
    if (scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
    else
        layout::BrowserChoice::openInBrowser(url);
}

} // namespace nuvra::shell
