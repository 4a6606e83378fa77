/*
 * Keeps one layout filling the window and replaces it when the layout notification arrives.
 * buildLayout picks the class from the interface idiom and the compact setting, gives it the
 * account delegate, installs it and, where due, starts the refreshes. The delegate is kept here
 * because layouts come and go while it has to reach each new one. Being shown also triggers the
 * beta check, which may lead to an alert.
 */
#include "layout/MainViewController.h"

#include "layout/BetaVersionCheck.h"
#include "layout/CompactDesktopViewController.h"
#include "layout/LayoutNotifications.h"
#include "layout/DesktopWindowLayout.h"
#include "layout/DesktopViewController.h"
#include "layout/InterfaceIdiom.h"
#include "layout/PhoneLayoutViewController.h"
#include "layout/TabletLayoutViewController.h"
#include "platform/DispatchQueue.h"
#include "timelines/MessagesUpdater.h"
#include "timelines/TimelineUpdaters.h"
#include "settings/Default.h"
#include "platform/Guarded.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>

namespace nuvra::layout {

MainViewController::MainViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent), account_(account) {
    // The first layout is built before setAccountDelegate can have been called; that method passes
    // the delegate on to the layout already in place.
    buildLayout();
    layoutObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString(kMainLayoutChangeNotification), nullptr, platform::DispatchQueue::main(),
        platform::guarded(this, [this](const platform::Notification&) { buildLayout(); }));
    registerForThemeChanges();
}

MainViewController::~MainViewController() = default;

void MainViewController::setAccountDelegate(app::AccountDelegate* delegate) {
    accountDelegate_.set(delegate);
    // Desktop and touch layouts have separate base classes, so both are tried. With no layout in
    // place, the delegate is just remembered for the next build.
    if (auto* layout = qobject_cast<DesktopWindowLayout*>(currentViewController_))
        layout->setAccountDelegate(delegate);
    else if (auto* touch = qobject_cast<SlidingMenuLayout*>(currentViewController_))
        touch->setAccountDelegate(delegate);
}

DesktopWindowLayout* MainViewController::currentViewController() const {
    return qobject_cast<DesktopWindowLayout*>(currentViewController_);
}

void MainViewController::buildLayout() {
    // The idiom and the compact setting are read anew on every build, so a changed setting takes
    // effect at the next notification.
    const InterfaceIdiom idiom = interfaceIdiom();
    if (idiom != InterfaceIdiom::desktop) {
        // An idiom that is neither desktop nor phone gets the tablet layout. The cast gives both
        // branches of the choice a common type.
        SlidingMenuLayout* touch = idiom == InterfaceIdiom::phone
                                       ? static_cast<SlidingMenuLayout*>(new PhoneLayoutViewController(account_))
                                       : new TabletLayoutViewController(account_);
        touch->setAccountDelegate(accountDelegate_.get());
        setCurrentViewController(touch);
        startUpdaters();
        return;
    }
    const bool compact = settings::Default::kUseCompactLayout.get();
    DesktopWindowLayout* controller =
        compact ? static_cast<DesktopWindowLayout*>(new CompactDesktopViewController(account_))
                : new DesktopViewController(account_);
    controller->setAccountDelegate(accountDelegate_.get());
    setCurrentViewController(controller);
    // The compact window starts no refreshes.
    if (!compact)
        startUpdaters();
}

void MainViewController::startUpdaters() {
    // Columns and updaters need a live account, so an account that is null or no longer valid
    // starts nothing.
    if (account_.isNull() || !account_.object().isValid())
        return;
    timelines::HomeTimelineUpdater::updater(account_)->update(true);
    timelines::MentionsUpdater::updater(account_)->update(true);
    timelines::MessagesUpdater::updater(account_)->update(true);
    // Columns without a type or of another kind are skipped. Two columns on the same list ask for
    // its update twice.
    for (const model::Column& column : account_.columns()) {
        const std::optional<model::ColumnType> type = column.columnType();
        if (!type || type->kind() != model::ColumnType::Kind::list)
            continue;
        timelines::TwitterListUpdater::updater(type->list(), account_)->update(true);
    }
}

// Takes over the new layout as a child and disposes of the old one. The member changes first, so
// anything that runs while the old layout is being hidden already sees the new one.
void MainViewController::setCurrentViewController(QWidget* controller) {
    QPointer<QWidget> previous = currentViewController_;
    currentViewController_ = controller;
    if (previous) {
        previous->hide();
        previous->setParent(nullptr);
        // Deletion waits for the event loop, so code of the old layout that is still on the call
        // stack can return first. Unparenting has already taken it out of the window.
        previous->deleteLater();
    }
    controller->setParent(this);
    controller->setGeometry(rect());
    // A child added to a window already on screen stays hidden until it is shown explicitly; the
    // geometry is set beforehand so that it appears at full size.
    controller->show();
}

void MainViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (currentViewController_)
        currentViewController_->setGeometry(rect());
}

void MainViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    checkForBetaVersion();
}

void MainViewController::checkForBetaVersion() {
    BetaVersion::checkIfDue(this, platform::guarded(this, [this] { showBetaAlert(); }));
}

// The alert is opened without blocking, so this method returns while it is still up. It deletes
// itself on closing, and betaAlert_ then turns null by itself.
void MainViewController::showBetaAlert() {
    auto* alert =
        new QMessageBox(QMessageBox::Information, QStringLiteral("New Beta Available"),
                        QStringLiteral("A new update is now available to download."), QMessageBox::NoButton, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* download = alert->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
    alert->setDefaultButton(download);
    connect(download, &QPushButton::clicked, this, [] {
        // The address is looked up at the click; if there is none, the click just closes the
        // alert.
        if (const std::optional<QUrl> page = BetaVersion::downloadPageUrl())
            QDesktopServices::openUrl(*page);
    });
    betaAlert_ = alert;
    alert->open();
}

// The list palette gets the main background and the tint; the muted tint is not used.
void MainViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.mainBackground(), tint);
}

} // namespace nuvra::layout
