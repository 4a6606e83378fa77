/*
 * Shows a table of destinations above a toolbar and passes what the user picks to a delegate. The
 * constructor reads the account's lists and saved searches from the store and subscribes to
 * changes; a change reloads the table, which takes its rows from the data source methods here.
 * Section numbers tie these methods together: those below kFixedSections index sections_, the next
 * one is lists_ and the one after is savedSearches_, so a new group has to be handled in each of
 * them. Colours arrive through onThemeChange(), which keeps them for cells and headers made later.
 */
#include "layout/MenuViewController.h"

#include "app/FirstFrame.h"
#include "app/Theme.h"
#include "app/ThemeSettings.h"
#include "kit/Icons.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "model/AccountSync.h"
#include "model/StoreAccess.h"
#include "status/AvatarView.h"
#include "platform/Guarded.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace nuvra::layout {

namespace {

// A row of the menu: the kind's icon (none for lists and saved searches) and its title.
class MenuCell : public kit::TableViewCell {
public:
    MenuCell() : kit::TableViewCell(QStringLiteral("cell")) {}
    // Sets everything the row shows in one call, because a reused cell still holds the values of
    // its former row.
    void configure(const QString& title, const QString& icon, const QColor& tint, const QColor& text) {
        title_ = title;
        icon_ = icon;
        tint_ = tint;
        text_ = text;
        setAccessibleName(title);
        update();
    }
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        kit::TableViewCell::paintEvent(event);
        QPainter painter(this);
        int x = 16;
        // With an icon the title starts at 16 + 22 + 14 = 52, without one at 16. In a row 48 high
        // the icon's top is at (48 - 22) / 2 = 13.
        if (!icon_.isEmpty()) {
            const QPixmap pixmap = kit::Icons::pixmap(icon_, QSize(22, 22), tint_, devicePixelRatioF());
            painter.drawPixmap(QPoint(x, (height() - 22) / 2), pixmap);
            x += 22 + 14;
        }
        painter.setPen(text_);
        painter.drawText(QRect(x, 0, width() - x - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, title_);
    }

private:
    QString title_;
    QString icon_;
    QColor tint_;
    QColor text_;
};

// Small bold heading above a group of rows. Its colour is fixed when it is made, so a new theme
// needs new headers, not just a repaint.
class MenuHeader : public QLabel {
public:
    MenuHeader(const QString& title, const QColor& color) : QLabel(title) {
        setContentsMargins(16, 12, 12, 4);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        small.setWeight(QFont::DemiBold);
        setFont(small);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
    }
};

model::ColumnType plain(model::ColumnType::Kind kind) {
    return model::ColumnType::plain(kind);
}

} // namespace

// The initialiser list uses toolbar_ as the parent of the buttons and the account header. Members
// are initialised in the order the class declares them, so toolbar_ must stay declared before
// those three.
MenuViewController::MenuViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      tableView_(new kit::TableView(this)),
      toolbar_(new QWidget(this)),
      nightModeButton_(new QToolButton(toolbar_)),
      settingsButton_(new QToolButton(toolbar_)),
      avatarContainer_(new QWidget(toolbar_)) {
    using Kind = model::ColumnType::Kind;
    // The outer index is the section number. There must be exactly kFixedSections groups, because
    // the table methods index sections_ with any smaller section without checking its size.
    sections_ = {{plain(Kind::hometimeline), plain(Kind::mentions), plain(Kind::messages), plain(Kind::likes),
                  plain(Kind::bookmarks)},
                 {plain(Kind::search), plain(Kind::profile), plain(Kind::filters)}};
    // Without a store or an account both lists keep their default state, and the subscription loop
    // below skips those that are null.
    if (const store::RealmRef realm = model::openStore(); realm && !account_.isNull()) {
        lists_ = model::AccountLists::getOrCreate(*realm, account_.id()).lists();
        savedSearches_ = model::AccountSavedSearches::getOrCreate(*realm, account_.id()).searches();
    }

    toolbar_->setObjectName(QStringLiteral("menuToolbar"));
    toolbar_->setAutoFillBackground(true);
    auto* avatar = new status::AvatarView(avatarContainer_);
    avatar->setGeometry(0, 0, 32, 32);
    if (!account_.isNull())
        avatar->setImage(account_.profileImageUrl());
    auto* sign = new QLabel(avatarContainer_);
    sign->setObjectName(QStringLiteral("switchSign"));
    // The sign sits directly right of the 32-pixel avatar, which gives the container its fixed
    // size of 64 by 32.
    sign->setGeometry(32, 0, 32, 32);
    sign->setAlignment(Qt::AlignCenter);
    avatarContainer_->setFixedSize(64, 32);
    avatarContainer_->setAccessibleName(tr("Switch Account"));
    avatarContainer_->setCursor(Qt::PointingHandCursor);
    // A plain QWidget has no clicked signal, so eventFilter() turns a mouse release on the
    // container into one.
    avatarContainer_->installEventFilter(this);
    nightModeButton_->setAccessibleName(tr("Night Mode"));
    nightModeButton_->setAutoRaise(true);
    nightModeButton_->setIconSize(QSize(24, 24));
    connect(nightModeButton_, &QToolButton::clicked, this, &MenuViewController::toggleNightMode);
    settingsButton_->setAccessibleName(tr("Settings"));
    settingsButton_->setAutoRaise(true);
    settingsButton_->setIconSize(QSize(24, 24));
    connect(settingsButton_, &QToolButton::clicked, this, &MenuViewController::showSettings);

    // The identifier must match the one cellForRow() dequeues, and the factory must make a
    // MenuCell, since the result is cast to that type unchecked.
    tableView_->registerCell(QStringLiteral("cell"), [] { return new MenuCell; });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setAccessibleName(tr("Menu"));
    tableView_->lower();

    if (!account_.isNull() && account_.object().isValid()) {
        // Other kinds of change to the account object leave the rows as they are.
        tokens_.push_back(account_.object().observe(platform::guarded(this, [this](const store::ObjectChange& change) {
            if (change.kind == store::ObjectChange::Kind::Change)
                tableView_->reloadData();
        })));
    }
    for (const store::List* list : {&lists_.list(), &savedSearches_.list()}) {
        if (list->isNull())
            continue;
        // Whatever is not an error reloads the whole table; the positions of inserted or removed
        // rows are not used.
        tokens_.push_back(list->observe(platform::guarded(this, [this](const store::CollectionChange& change) {
            if (change.kind != store::CollectionChange::Kind::Error)
                tableView_->reloadData();
        })));
    }
    // The callback holds a copy of the id and nothing of the menu, so it does not depend on the
    // menu still existing when it runs.
    if (!account_.isNull())
        app::runAfterFirstFrame(window(), [accountId = account_.id()] { model::AccountSync::sync(accountId); });
    // Comes last because onThemeChange() uses the table, the toolbar and its children, which have
    // to be set up by then.
    registerForThemeChanges();
}

// The subscriptions end here, before the lists and the table that their callbacks rely on are torn
// down.
MenuViewController::~MenuViewController() {
    for (store::NotificationToken& token : tokens_)
        token.invalidate();
}

void MenuViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The toolbar keeps its height and the table gets the rest: of 600 pixels the table takes 552
    // and the toolbar starts at y = 552.
    toolbar_->setGeometry(0, height() - kToolbarHeight, width(), kToolbarHeight);
    tableView_->setGeometry(0, 0, width(), height() - kToolbarHeight);
    updateToolbarItems();
}

void MenuViewController::updateToolbarItems() {
    // [account header, flexible space, (night mode, 18 points,) settings]
    const int y = (kToolbarHeight - 32) / 2;
    avatarContainer_->move(12, y);
    // Placed from the right edge: at a width of 320 the settings button starts at 276 and the
    // night-mode button at 276 - 18 - 32 = 226.
    int x = toolbar_->width() - 12 - 32;
    settingsButton_->setGeometry(x, y, 32, 32);
    // Read anew on each call, so the button appears or goes at the next resize or theme change
    // after the setting has changed.
    const bool nightMode = !app::ThemeSettings::useSystemTintMode();
    nightModeButton_->setVisible(nightMode);
    if (nightMode)
        nightModeButton_->setGeometry(x - 18 - 32, y, 32, 32);
}

// Copes with paths that no longer exist, unlike cellForRow() and identifierForRow(), which index
// directly and need a path within the current row counts.
std::optional<model::ColumnType> MenuViewController::columnTypeAt(kit::IndexPath path) const {
    // Negative numbers have to go first: -1 is below kFixedSections and would become a huge index
    // once cast to size_t.
    if (path.section < 0 || path.row < 0)
        return std::nullopt;
    if (path.section < kFixedSections) {
        const auto& kinds = sections_[size_t(path.section)];
        return size_t(path.row) < kinds.size() ? std::optional(kinds[size_t(path.row)]) : std::nullopt;
    }
    if (path.section == kFixedSections && path.row < lists_.count())
        return model::ColumnType::ofList(lists_.at(path.row));
    if (path.section == kFixedSections + 1 && path.row < savedSearches_.count())
        return model::ColumnType::ofSavedSearch(savedSearches_.at(path.row));
    return std::nullopt;
}

int MenuViewController::numberOfSections(const kit::TableView&) const {
    return kFixedSections + 2;
}

int MenuViewController::numberOfRows(const kit::TableView&, int section) const {
    if (section < kFixedSections)
        return int(sections_[size_t(section)].size());
    if (section == kFixedSections)
        return int(lists_.count());
    return int(savedSearches_.count());
}

// Fixed rows are named by position, such as "0:2" for messages; stored rows by their id, so the
// name stays with the list when its position changes. The section in front keeps a list and a
// saved search with equal ids apart.
QString MenuViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    if (path.section < kFixedSections)
        return QStringLiteral("%1:%2").arg(path.section).arg(path.row);
    return QStringLiteral("%1:%2")
        .arg(path.section)
        .arg(path.section == kFixedSections ? lists_.at(path.row).id() : savedSearches_.at(path.row).id());
}

kit::TableViewCell* MenuViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    auto* cell = static_cast<MenuCell*>(table.dequeueReusableCell(QStringLiteral("cell")));
    if (path.section < kFixedSections) {
        const model::ColumnType& type = sections_[size_t(path.section)][size_t(path.row)];
        cell->configure(type.title(), type.icon().name, tint_, textColor_);
    } else if (path.section == kFixedSections) {
        cell->configure(lists_.at(path.row).name(), {}, tint_, textColor_);
    } else {
        cell->configure(savedSearches_.at(path.row).name(), {}, tint_, textColor_);
    }
    // Set on every dequeue, because a reused cell may still carry the colour of an earlier theme.
    cell->setSelectionColor(selectionColor_);
    return cell;
}

// This alone decides whether a heading takes up space: viewForHeaderInSection() makes a label for
// both stored groups without looking at their row counts.
int MenuViewController::heightForHeaderInSection(const kit::TableView& table, int section) const {
    return section >= kFixedSections && numberOfRows(table, section) > 0 ? 36 : 0;
}

QWidget* MenuViewController::viewForHeaderInSection(kit::TableView&, int section) {
    if (section == kFixedSections)
        return new MenuHeader(tr("Lists"), headerColor_);
    if (section == kFixedSections + 1)
        return new MenuHeader(tr("Saved searches"), headerColor_);
    return nullptr;
}

void MenuViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    if (delegate_) {
        if (path.section < kFixedSections)
            delegate_->menuDidSelectColumnType(this, sections_[size_t(path.section)][size_t(path.row)]);
        else if (path.section == kFixedSections && path.row < lists_.count())
            delegate_->menuDidSelectList(this, lists_.at(path.row));
        else if (path.row < savedSearches_.count())
            delegate_->menuDidSelectSavedSearch(this, savedSearches_.at(path.row));
    }
    // Rows act as buttons: the selection is cleared after each pick, even when there is no
    // delegate.
    table.selectRow(std::nullopt);
}

// Leaves the button itself alone; its icon and its nightModeActive property are set in
// onThemeChange().
void MenuViewController::toggleNightMode() {
    app::Theme::toggleStyle();
}

void MenuViewController::showAccountChooser() {
    if (delegate_)
        delegate_->menuDidRequestAccountChooser(this, avatarContainer_);
}

void MenuViewController::showSettings() {
    if (delegate_)
        delegate_->menuDidRequestSettings(this);
}

// The release has to fall inside the container, so moving off it before letting go calls the click
// off. Handled releases stop here, and other events go on as usual.
bool MenuViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == avatarContainer_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        avatarContainer_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        showAccountChooser();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The colours are stored before the reload at the end, because cellForRow() and
// viewForHeaderInSection() read them from the members.
void MenuViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    tint_ = tint;
    textColor_ = theme.primaryTextColor();
    selectionColor_ = theme.tableCellSelection();
    headerColor_ = theme.secondaryTextColor();
    theme.applyListPalette(tableView_, theme.secondaryBackground(), tint);
    theme.applyListPalette(this, theme.secondaryBackground(), tint);
    QPalette bar = toolbar_->palette();
    bar.setColor(QPalette::Window, theme.toolbarBackground());
    toolbar_->setPalette(bar);
    // The button shows its state by colour: the tint in the dark style, the secondary text colour
    // otherwise.
    const bool dark = theme.style() == app::ThemeStyle::Dark;
    nightModeButton_->setIcon(QIcon(kit::Icons::pixmap(QStringLiteral("Night Mode Active"), QSize(24, 24),
                                                       dark ? tint : theme.secondaryTextColor(), devicePixelRatioF())));
    nightModeButton_->setProperty("nightModeActive", dark);
    settingsButton_->setIcon(
        QIcon(kit::Icons::pixmap(QStringLiteral("Settings"), QSize(24, 24), tint, devicePixelRatioF())));
    // Found by the object name given in the constructor. If the two names differ, the sign simply
    // stays without a picture.
    if (auto* sign = avatarContainer_->findChild<QLabel*>(QStringLiteral("switchSign")))
        sign->setPixmap(
            kit::Icons::pixmap(QStringLiteral("arrow.up.arrow.down"), QSize(18, 18), tint, devicePixelRatioF()));
    updateToolbarItems();
    tableView_->reloadData();
}

} // namespace nuvra::layout
