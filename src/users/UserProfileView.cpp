/*
 * Builds a profile page: a header that shrinks and fades with the scroll, above table sections for
 * the user's details, links to other screens, recent media and recent tweets. The constructor
 * picks one of two controllers, for the account's own profile or for somebody else's;
 * userController_ is set only in the second case, and the code tests it wherever following, muting
 * or blocking matter. The controller is loaded on the first show and its data is read back
 * whenever rows are built. Header geometry and opacity go through layoutHeader(), which scrolling,
 * resizing, animations and data changes all call.
 */
#include "users/UserProfileView.h"

#include "api/TwitterClient.h"
#include "app/ColorHelpers.h"
#include "app/ReadableColor.h"
#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "kit/Motion.h"
#include "kit/PaletteColors.h"
#include "kit/PlainTextLabel.h"
#include "model/Announcements.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "status/SimpleTableViewCell.h"
#include "status/StatusFonts.h"
#include "status/StatusTableViewCell.h"
#include "timelines/TimelineAccount.h"
#include "users/ManageUserListsViewController.h"
#include "users/UserInfoTableCellView.h"
#include "users/UserMediaTableCellView.h"

#include <QDesktopServices>
#include <functional>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>
#include <QVariantAnimation>

namespace nuvra::users {

namespace {
constexpr int kAvatarSide = 72;
constexpr int kBadgeSide = 24;
constexpr int kSectionGap = 10;
constexpr QLatin1StringView kLinkIdentifier{"UserLinkTableCellView"};

// The banner block above the rows: as high as the banner and the name line under it; its views
// are laid out again whenever the table gives it a new width.
class ProfileHeader : public QWidget {
public:
    std::function<void()> onResize;
    QSize sizeHint() const override { return {0, UserProfileView::kHeaderHeight + 42}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Unset until buildHeader() installs it; a resize before that lays out nothing.
        if (onResize)
            onResize();
    }
};

// The dimming over the banner; its alpha follows the scroll.
class HeaderOverlay : public QWidget {
public:
    using QWidget::QWidget;
    double alpha = 0.4;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // An alpha of 0.4 becomes 102 out of 255.
        painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(alpha * 255))));
    }
};

// Zero and negative counts give an empty text, which the link rows take as a sign to show no
// number.
QString countText(qint64 count) {
    return count >= 1 ? QLocale().toString(count) : QString();
}

// The rows that open another screen of the user, in the order of the connections and timelines
// sections: each row's title, the count it shows (none for the mentions) and where it leads.
struct LinkRow {
    // Only marked for translation here; cellForRow() translates it when the row is built.
    const char* title;
    qint64 (model::User::*count)() const;
    void (status::ScreenRoutes::*route)(const model::User&);
};
// The order is part of the lookup in linkRow(): the first two entries belong to the connections
// section, the other three to timelines. numberOfRows() returns those same 2 and 3, so an added
// entry needs changes in all three places.
constexpr LinkRow kLinkRows[] = {
    {QT_TR_NOOP("Followers"), &model::User::followersCount, &status::ScreenRoutes::showFollowers},
    {QT_TR_NOOP("Following"), &model::User::followingCount, &status::ScreenRoutes::showFollowing},
    {QT_TR_NOOP("Tweets"), &model::User::statusesCount, &status::ScreenRoutes::showTweets},
    {QT_TR_NOOP("Mentions"), nullptr, &status::ScreenRoutes::showMentions},
    {QT_TR_NOOP("Likes"), &model::User::favoritesCount, &status::ScreenRoutes::showLikes},
};

// Row 1 of timelines gives 2 + 1 = 3, the mentions; row 1 of connections gives 0 + 1 = 1, the
// followed accounts. Valid only for these two sections, since any other would be taken for
// timelines and could run past the table.
const LinkRow& linkRow(kit::IndexPath path) {
    return kLinkRows[(path.section == UserProfileView::connections ? 0 : 2) + path.row];
}
} // namespace

// Ids decide alone when both are known, so an equal name cannot override different ids. If either
// is missing, the screen names are compared without regard to case: "Ann" and "ann" are the same
// user.
bool UserProfileView::isOwnProfile(const model::User& user, const model::Account& account) {
    if (!user.id().isEmpty() && !account.id().isEmpty())
        return user.id() == account.id();
    return user.screenName().compare(account.screenName(), Qt::CaseInsensitive) == 0;
}

UserProfileView::UserProfileView(const model::User& user, const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      table_(new kit::TableView(this)),
      router_(nullptr),
      header_(new ProfileHeader),
      headerImage_(new kit::ImageView(header_)),
      overlay_(new HeaderOverlay(header_)),
      avatar_(new status::AvatarView(header_)),
      verified_(new QLabel(header_)),
      followButton_(new QPushButton(header_)),
      name_(new kit::PlainTextLabel(header_)),
      screenName_(new kit::PlainTextLabel(header_)),
      followsYou_(new QLabel(tr("Follows you"), header_)),
      unavailable_(new kit::EmptyStateView(this)) {
    platform::assertMainThread("UserProfileView");
    setObjectName(QStringLiteral("UserProfileView"));
    // For the own profile userController_ stays null. That null is what later leaves out the
    // follow toggle, the protected notice and the mute and block entries.
    if (isOwnProfile(user, account)) {
        controller_ = AccountProfileController::create(user, account, this);
    } else {
        userController_ = UserProfileController::create(user, account, this);
        controller_ = userController_;
    }
    // The router finds a row's status through this lookup. Rows of other sections, and rows past
    // the present count, have none. It must exist before tweet cells are built, because they take
    // it as their delegate.
    router_ = new status::StatusRowRouter(
        table_, account_,
        [this](kit::IndexPath path) -> std::optional<model::Status> {
            if (path.section != recent || path.row >= controller_->statusCount())
                return std::nullopt;
            return controller_->statusAt(path.row);
        },
        this);

    table_->setAccessibleName(tr("Profile"));
    table_->registerCell(QString(UserInfoTableCellView::kIdentifier), [] { return new UserInfoTableCellView(); });
    table_->registerCell(QString(kLinkIdentifier), [] {
        return new status::SimpleTableViewCell(status::SimpleTableViewCell::Style::value1, QString(kLinkIdentifier));
    });
    table_->registerCell(QString(UserMediaTableCellView::kIdentifier), [] { return new UserMediaTableCellView(); });
    table_->registerCell(QString(status::StatusTableViewCell::kIdentifier),
                         [] { return new status::StatusTableViewCell(); });
    table_->setEstimatedRowHeight(60);
    buildHeader();
    table_->setHeaderView(header_);
    // A finger pulling the rows past their top moves no content: the banner follows the pull.
    connect(table_->touchScroller(), &kit::TouchScroller::dragMoved, this, &UserProfileView::layoutHeader);
    connect(table_->touchScroller(), &kit::TouchScroller::dragEnded, this, &UserProfileView::layoutHeader);
    // Set only after the controller, the router and the cell factories exist, because the row
    // methods use all of them.
    table_->setDataSource(this);
    table_->setDelegate(this);
    unavailable_->hide();
    // Shows what the passed user already holds; loading waits for the first show.
    updateHeader(controller_->user());
    registerForThemeChanges();
    registerForTextSizeChanges();
}

UserProfileView::~UserProfileView() {
    // The controller is shared and was given this view as its display, so it is detached before
    // anything it could touch is destroyed.
    controller_->detachDisplay();
    // The cells report to this view and its router; the table goes first.
    delete table_;
    // layoutHeader() tests this pointer, so a call from here on takes an offset of 0 instead of
    // reading the deleted table.
    table_ = nullptr;
}

// Sets up what depends on neither user nor theme. Positions come from layoutHeader(), texts and
// pictures from updateHeader(), most colours from onThemeChange().
void UserProfileView::buildHeader() {
    static_cast<ProfileHeader*>(header_)->onResize = [this] { layoutHeader(); };
    // The banner block reads as one group: whose profile it is, then its picture, name and
    // follow state.
    kit::setAccessiblePress(header_, QAccessible::Grouping, {});
    headerImage_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    headerImage_->setAccessibleName(tr("Header"));
    overlay_->setCursor(Qt::PointingHandCursor);
    // The overlay lies over the banner picture with the same geometry, so it receives the banner's
    // clicks. eventFilter() turns them into navigation.
    overlay_->installEventFilter(this);
    avatar_->setAccessibleName(tr("Profile picture"));
    avatar_->setCursor(Qt::PointingHandCursor);
    avatar_->installEventFilter(this);
    verified_->setPixmap(kit::Icons::pixmap(QStringLiteral("verified-badge"), QSize(kBadgeSide, kBadgeSide), QColor(),
                                            devicePixelRatioF()));
    verified_->setAccessibleName(tr("Verified"));
    verified_->hide();
    followButton_->setObjectName(QStringLiteral("followButton"));
    followButton_->setMinimumSize(100, 36);
    followButton_->setCursor(Qt::PointingHandCursor);
    // Stays hidden until updateFollowButton() first brings a follow state.
    followButton_->hide();
    connect(followButton_, &QPushButton::clicked, this, &UserProfileView::toggleFollowStatus);
    name_->setObjectName(QStringLiteral("profileName"));
    name_->setStyleSheet(QStringLiteral("color: white;"));
    screenName_->setObjectName(QStringLiteral("profileScreenName"));
    screenName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    followsYou_->setObjectName(QStringLiteral("followsYou"));
    followsYou_->setAttribute(Qt::WA_TransparentForMouseEvents);
    followsYou_->setAttribute(Qt::WA_StyledBackground);
    followsYou_->setMargin(3);
    followsYou_->hide();
    // Each view needs an effect of its own, because a Qt graphics effect can be installed on one
    // widget at a time. layoutHeader() relies on these being opacity effects when it casts them.
    for (QWidget* view : fadingViews())
        view->setGraphicsEffect(new QGraphicsOpacityEffect(view));
}

// buildHeader() and layoutHeader() both walk this list, so a view added here gets its opacity
// effect and follows the scroll fade as well.
QList<QWidget*> UserProfileView::fadingViews() const {
    return {avatar_, verified_, name_, screenName_, followButton_, followsYou_};
}

double UserProfileView::overlayAlpha() const {
    return static_cast<HeaderOverlay*>(overlay_)->alpha;
}

// Computes everything from the present offset, width and hidden states, and keeps nothing from the
// call before, so callers may run it in any order and as often as they like once the header is
// built.
void UserProfileView::layoutHeader() {
    const int w = header_->width();
    // The banner keeps its top at the top of the screen while the rows scroll up under it, so it
    // shrinks with the scroll (a pull past the top stretches it); the views on it stay with its
    // bottom edge, where the header's own scrolling puts them.
    const int offset = table_ ? table_->contentOffset() - table_->touchPullDistance() : 0;
    // Scrolled up by 50, the banner is 50 lower than kHeaderHeight and starts at y 50. Pulled down
    // by 30, the offset is -30: the banner starts at 0 and is 30 higher.
    const int stretch = kHeaderHeight - offset;
    headerImage_->setGeometry(0, std::clamp(offset, 0, kHeaderHeight), w, std::max(0, stretch));
    overlay_->setGeometry(headerImage_->geometry());
    auto* overlay = static_cast<HeaderOverlay*>(overlay_);
    // At rest or scrolled up the dimming is the full 0.4. A pull lightens it: 12 points give 12 /
    // -60 + 0.4 = 0.2, and from 24 points on it is gone.
    const double overlayAlpha = std::clamp((stretch - kHeaderHeight) / -60.0 + 0.4, 0.0, 0.4);
    // This runs on each scroll step, so the overlay is repainted only when its alpha really
    // changed.
    if (overlay->alpha != overlayAlpha) {
        overlay->alpha = overlayAlpha;
        overlay->update();
    }
    // The views stay opaque until 36 points of the banner are left, then fade: 18 points give 0.5,
    // none gives 0. Multiplying by appearance() lets a running fade-in combine with the scroll, so
    // 0.5 and 0.5 show as 0.25.
    const double fade = std::clamp(stretch / 36.0, 0.0, 1.0);
    for (QWidget* view : fadingViews())
        if (auto* effect = static_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()))
            effect->setOpacity(fade * appearance(view));
    // Half of the avatar stands above the banner's bottom edge and half below it.
    avatar_->setGeometry(12, kHeaderHeight - kAvatarSide / 2, kAvatarSide, kAvatarSide);
    // QRect::right() is the last pixel inside, hence the + 1. The avatar spans x 12 to 83, so the
    // badge starts at 83 + 1 - 24 = 60 and ends flush with the avatar's corner.
    verified_->setGeometry(avatar_->geometry().right() + 1 - kBadgeSide, avatar_->geometry().bottom() + 1 - kBadgeSide,
                           kBadgeSide, kBadgeSide);
    const QSize button = followButton_->sizeHint().expandedTo(followButton_->minimumSize());
    followButton_->setGeometry(w - 8 - button.width(), kHeaderHeight - 4 - button.height(), button.width(),
                               button.height());
    const int textX = avatar_->geometry().right() + 1 + 8;
    // A shown button takes room from the name. At a width of 400 with a 100 wide button, the
    // button starts at 292, the name ends at 288 and, starting at 92, is 196 wide. isHidden() is
    // asked rather than isVisible(), which would be false for as long as the window itself is not
    // shown.
    const int nameRight = followButton_->isHidden() ? w - 8 : followButton_->x() - 4;
    const int nameHeight = name_->sizeHint().height();
    name_->setGeometry(textX, kHeaderHeight - 2 - nameHeight, std::max(0, nameRight - textX), nameHeight);
    const QSize badge = followsYou_->sizeHint();
    followsYou_->setGeometry(w - 8 - badge.width(), kHeaderHeight + 4, badge.width(), badge.height());
    // The screen name gives way to the badge in the same manner; std::max keeps its width from
    // going negative in a very narrow view.
    const int screenNameRight = followsYou_->isHidden() ? w - 8 : followsYou_->x() - 6;
    screenName_->setGeometry(textX, kHeaderHeight + 2, std::max(0, screenNameRight - textX),
                             screenName_->sizeHint().height());
}

// A view that never went through fadeIn() has no entry and counts as fully there.
double UserProfileView::appearance(const QWidget* view) const {
    return appearance_.value(view, 1.0);
}

// Raises the view's entry from 0 to 1 within 300 ms and lets layoutHeader() apply it. Setting the
// opacity effect directly would not last, as the next layout pass overwrites it. The animation is
// a child of the view and goes with it.
void UserProfileView::fadeIn(QWidget* view) {
    appearance_.insert(view, 0.0);
    auto* fade = new QVariantAnimation(view);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(300);
    connect(fade, &QVariantAnimation::valueChanged, this, [this, view](const QVariant& value) {
        appearance_.insert(view, value.toDouble());
        layoutHeader();
    });
    kit::startAnimation(fade);
}

void UserProfileView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        // Set before the call, so returning to the page does not load it again.
        loaded_ = true;
        controller_->load();
    }
}

void UserProfileView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    table_->setGeometry(rect());
    // The panel starts where the header block ends, at the same height as
    // ProfileHeader::sizeHint(), so the banner and the name stay visible above it.
    unavailable_->setGeometry(0, kHeaderHeight + 42, width(), std::max(0, height() - kHeaderHeight - 42));
    layoutHeader();
}

// Only a left button release on the avatar or the banner is taken, and it is swallowed even if
// there are no routes to follow. Everything else gets the default handling.
bool UserProfileView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == avatar_) {
            if (status::ScreenRoutes* r = screenRoutes())
                r->showAvatar(controller_->user());
            return true;
        }
        if (watched == overlay_) {
            if (status::ScreenRoutes* r = screenRoutes())
                r->showHeader(controller_->user());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- what the controller tells

void UserProfileView::updateHeader(const model::User& user) {
    // nameShown is sent only when the text changes. The constructor's own call comes before an
    // owner can connect, so the owner has to read the first name itself.
    if (name_->text() != user.name()) {
        name_->setText(user.name());
        emit nameShown(user.name());
    }
    screenName_->setText(QLatin1Char('@') + user.screenName());
    header_->setAccessibleName(tr("Profile of %1, @%2").arg(user.name(), user.screenName()));
    if (const std::optional<QString> color = user.profileColor(); color && !color->isEmpty()) {
        // The colour may come with or without the leading '#': "336699" and "#336699" give the
        // same result. Text that is no colour leaves the previous one in place.
        const QColor parsed(color->startsWith(QLatin1Char('#')) ? *color : QLatin1Char('#') + *color);
        if (parsed.isValid()) {
            // Remembered because onThemeChange() sets the banner's background again and must
            // prefer this colour to the theme's.
            profileColor_ = parsed;
            headerImage_->setBackgroundColor(parsed);
        }
    }
    if (const std::optional<QString> banner = user.profileBackgroundImageUrl()) {
        const QUrl url(*banner);
        // A relative address counts as valid for QUrl, so a scheme is required too. Without a
        // usable address the banner stays as it is.
        if (url.isValid() && !url.scheme().isEmpty()) {
            kit::ImageRequest request;
            request.kind = kit::ImageKind::banner;
            headerImage_->setImageUrl(url, request);
        }
    }
    const QUrl avatarUrl(user.profileImageUrl());
    if (avatarUrl.isValid() && !avatarUrl.scheme().isEmpty())
        avatar_->setImage(user);
    verified_->setVisible(user.verified());
    layoutHeader();
}

void UserProfileView::reloadRows() {
    table_->reloadData();
}

// Blocked wins over following, both in the text and in the state. The button is disabled while
// blocked, and the way back is "Unblock" in the actions menu; it is also disabled while a change
// is under way.
void UserProfileView::updateFollowButton(bool following, bool followedBy, bool blocked, bool busy) {
    QFont font = status::systemFont(15 + textSize_, blocked || following ? QFont::Bold : QFont::Normal);
    followButton_->setFont(font);
    if (blocked)
        followButton_->setText(tr("Blocked"));
    else
        followButton_->setText(following ? tr("Following") : tr("Follow"));
    followButton_->setEnabled(!blocked && !busy);
    followButton_->setAccessibleName(followButton_->text());
    // The fade belongs to the first appearance only; later updates find the button shown already.
    // fadeIn() goes before show(), so the view's entry is 0 by the time it appears.
    if (followButton_->isHidden()) {
        fadeIn(followButton_);
        followButton_->show();
    }
    if (followsYou_->isHidden() && followedBy) {
        fadeIn(followsYou_);
        followsYou_->show();
    }
    layoutHeader();
    // The protected notice depends on whether the account follows.
    table_->reloadData();
}

// Covers the rows with the message, and takes the follow button away since it lies in the header,
// outside the panel.
void UserProfileView::showUnavailable(const QString& message) {
    unavailable_->showMessage(message);
    unavailable_->show();
    unavailable_->raise();
    followButton_->hide();
}

// True only for somebody else's protected profile that the account does not follow. On the own
// profile the null controller makes it false.
bool UserProfileView::showsProtectedNotice() const {
    return controller_->user().isProtected() && userController_ && !userController_->userIsFollowed();
}

void UserProfileView::toggleFollowStatus() {
    if (userController_)
        userController_->toggleFollowStatus();
}

// ---- table

int UserProfileView::numberOfSections(const kit::TableView&) const {
    return sectionCount;
}

int UserProfileView::numberOfRows(const kit::TableView&, int section) const {
    switch (section) {
    case info: return 1;
    case connections: return 2;
    case timelines: return 3;
    case media: return controller_->hasMedia() ? 1 : 0;
    // Behind the notice no tweets are listed, even if the controller holds some. Otherwise the
    // section stops at kMaximumRecentRows, however many are loaded.
    case recent: return showsProtectedNotice() ? 0 : std::min(controller_->statusCount(), kMaximumRecentRows);
    default: return 0;
    }
}

// Tweets are known by their id, so they keep their identity when others come in above them. Link
// and media rows are known by their place, which does not change.
QString UserProfileView::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    if (path.section == recent && path.row < controller_->statusCount())
        return QStringLiteral("status:") + controller_->statusAt(path.row).id();
    if (path.section == info) {
        // The separator keeps the fields apart: without it a description "ab" with location "c"
        // would hash like "a" with "bc".
        const model::User& user = controller_->user();
        // The description's height changes with its text: a new text is a new row.
        return QStringLiteral("info:%1").arg(qHash(user.desc().value_or(QString()) + QChar(1) +
                                                   user.location().value_or(QString()) + QChar(1) +
                                                   user.displayUrl().value_or(QString())));
    }
    return QStringLiteral("%1:%2").arg(path.section).arg(path.row);
}

kit::TableViewCell* UserProfileView::cellForRow(kit::TableView& table, kit::IndexPath path) {
    const model::User& user = controller_->user();
    switch (path.section) {
    case info: {
        auto* cell =
            static_cast<UserInfoTableCellView*>(table.dequeueReusableCell(QString(UserInfoTableCellView::kIdentifier)));
        cell->configure(user);
        // The callbacks ask the controller for the user when they run, so a tap after an update
        // opens the newer website. They capture this view, which is sound because the destructor
        // deletes the table and its cells first.
        cell->onWebsite = [this] {
            if (status::ScreenRoutes* r = screenRoutes())
                r->openWebsite(controller_->user());
        };
        cell->onLink = [this](const status::StatusLink& link) {
            if (status::RowRoutes* r = routes())
                r->didSelectLink(link);
        };
        cell->onLongPressLink = [this](const status::StatusLink& link, QWidget* view, const QPoint& point) {
            if (status::RowRoutes* r = routes())
                r->didLongPressLink(link, view, point);
        };
        return cell;
    }
    case connections:
    case timelines: {
        auto* cell = static_cast<status::SimpleTableViewCell*>(table.dequeueReusableCell(QString(kLinkIdentifier)));
        const LinkRow& row = linkRow(path);
        const QString title = tr(row.title);
        // A null count pointer, as for the mentions, gives the same empty text as a count of zero.
        const QString count = row.count ? countText((user.*row.count)()) : QString();
        cell->setBackgroundColor(mainBackground_);
        cell->setText(title);
        cell->setDetailText(count.isEmpty() ? QStringLiteral("›") : count + QStringLiteral("  ›"));
        // The accessible name leaves out the arrow: the screen shows "12  ›", while a screen
        // reader gets "Followers 12".
        cell->setAccessibleName(count.isEmpty() ? title : title + QLatin1Char(' ') + count);
        return cell;
    }
    case media: {
        auto* cell = static_cast<UserMediaTableCellView*>(
            table.dequeueReusableCell(QString(UserMediaTableCellView::kIdentifier)));
        cell->setEntities(controller_->mediaEntities());
        cell->didSelectEntity = [this](int index) {
            // The list is fetched again at the tap and the index checked against it, because the
            // media may have changed since the tiles were set.
            const std::vector<ProfileMedia>& media = controller_->mediaEntities();
            if (index < 0 || index >= int(media.size()))
                return;
            if (status::RowRoutes* r = routes())
                r->didSelectMedia(media[size_t(index)].first, media[size_t(index)].second);
        };
        return cell;
    }
    default: {
        auto* cell = static_cast<status::StatusTableViewCell*>(
            table.dequeueReusableCell(QString(status::StatusTableViewCell::kIdentifier)));
        cell->setStatusDelegate(router_);
        cell->configure(controller_->statusAt(path.row));
        return cell;
    }
    }
}

// The details and media rows are left out because their content handles its own taps.
// didSelectRow() depends on this: any row other than a recent tweet goes to linkRow().
bool UserProfileView::shouldSelectRow(const kit::TableView&, kit::IndexPath path) const {
    return path.section == connections || path.section == timelines || path.section == recent;
}

void UserProfileView::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    table.selectRow(std::nullopt);
    if (path.section == recent) {
        router_->selectRow(path);
        return;
    }
    if (status::ScreenRoutes* r = screenRoutes()) {
        // Held by value during the call, so the route's argument does not depend on the controller
        // keeping the same user.
        const model::User user = controller_->user();
        (r->*linkRow(path).route)(user);
    }
}

// The router looks the row up by a point in the viewport, while the menu opens at the global one,
// so both are passed.
void UserProfileView::contextMenuRequested(kit::TableView& table, kit::IndexPath path, const QPoint& globalPosition) {
    if (path.section == recent)
        router_->showContextMenu(table.viewport()->mapFromGlobal(globalPosition), globalPosition);
}

// The protected notice goes before "Recent tweets" and appears though the section has no rows
// then. An empty title means a plain gap to the height and view methods.
QString UserProfileView::headerTitle(int section) const {
    if (section != recent)
        return {};
    if (showsProtectedNotice())
        return tr("@%1's tweets are protected: only the accounts they approve see them.")
            .arg(controller_->user().screenName());
    if (controller_->statusCount() >= 1)
        return tr("Recent tweets");
    return {};
}

QString UserProfileView::footerTitle(int section) const {
    if (section != info)
        return {};
    const std::optional<QDateTime> created = controller_->user().createdAt();
    if (!created)
        return {};
    // Reads, for instance, "Tweeting since March 2015", with the month in the language of the
    // default locale.
    return tr("Tweeting since %1").arg(QLocale().toString(created->date(), QStringLiteral("MMMM yyyy")));
}

// heightForHeaderInSection() measures with the same margins, wrapping and font; a change here must
// be made there too, or long titles get cut off.
QLabel* UserProfileView::sectionLabel(const QString& text, QWidget* parent) const {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setContentsMargins(16, 4, 16, 4);
    label->setFont(status::systemFont(13 + textSize_));
    kit::setPaletteColors(label, {{QPalette::WindowText, secondaryText_}});
    return label;
}

int UserProfileView::heightForHeaderInSection(const kit::TableView&, int section) const {
    // No gap here, so the details sit directly under the banner block.
    if (section == info)
        return 0;
    const QString title = headerTitle(section);
    if (title.isEmpty())
        return kSectionGap;
    // A throwaway label measures the wrapped title at the present width, so a long notice gets as
    // many lines as it needs. Width 0, before the first layout, is raised to 1.
    QLabel measure;
    measure.setWordWrap(true);
    measure.setContentsMargins(16, 4, 16, 4);
    measure.setFont(status::systemFont(13 + textSize_));
    measure.setText(title);
    return std::max(kSectionGap, measure.heightForWidth(std::max(1, width())) + 4);
}

int UserProfileView::heightForFooterInSection(const kit::TableView&, int section) const {
    // Allows for a single line: the 12 covers the label's margins of 4 above and 4 below, with 4
    // to spare.
    if (section == info && !footerTitle(section).isEmpty())
        return QFontMetrics(status::systemFont(13 + textSize_)).height() + 12;
    return kSectionGap;
}

QWidget* UserProfileView::viewForHeaderInSection(kit::TableView& table, int section) {
    const QString title = headerTitle(section);
    return title.isEmpty() ? nullptr : sectionLabel(title, table.viewport());
}

QWidget* UserProfileView::viewForFooterInSection(kit::TableView& table, int section) {
    const QString title = footerTitle(section);
    return title.isEmpty() ? nullptr : sectionLabel(title, table.viewport());
}

void UserProfileView::didScroll(kit::TableView&) {
    layoutHeader();
}

// ---- actions

QMenu* UserProfileView::showActions(QWidget* anchor) {
    // The message and web entries keep the user as of the menu's opening, even if the controller
    // gets newer data while it is open.
    const model::User user = controller_->user();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("profileActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Send Private Message"), this, [this, user] {
        if (status::ScreenRoutes* r = screenRoutes())
            r->sendMessage(user);
    });
    menu->addAction(tr("Add/Remove from Lists"), this, [this] { showListMemberships(); });
    menu->addAction(tr("View on Twitter"), this, [user] {
        const QUrl url(user.webLink());
        // Only web addresses are handed to the desktop, which would otherwise start whatever
        // program is bound to another scheme.
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            QDesktopServices::openUrl(url);
    });
    // These entries need the other-user controller and are missing on the own profile. The
    // retweets entry also needs the account to follow the user. Each label names what the choice
    // will do, so a blocked user gets "Unblock", which is not marked destructive.
    if (const UserProfileController* other = userController_.get()) {
        menu->addAction(tr("Mute"), this, [this] { userController_->mute(); });
        if (other->userIsFollowed())
            menu->addAction(other->wantRetweets() ? tr("Turn Off Retweets") : tr("Turn On Retweets"), this,
                            [this] { userController_->toggleRetweets(); });
        QAction* block = menu->addAction(other->isBlocked() ? tr("Unblock") : tr("Block"), this,
                                         [this] { userController_->toggleBlock(); });
        block->setProperty("destructive", !other->isBlocked());
    }
    QAction* spam = menu->addAction(tr("Report for Spam"), this, &UserProfileView::reportSpam);
    spam->setProperty("destructive", true);
    menu->addSeparator();
    menu->addAction(tr("Cancel"));
    // With an anchor the menu opens at its lower left corner; without one, at the top middle of
    // the view.
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : mapToGlobal(QPoint(width() / 2, 0));
    // popup() returns at once, so the caller gets a menu that is still open. It deletes itself on
    // closing, so the pointer must not be kept beyond that.
    menu->popup(at);
    return menu;
}

void UserProfileView::reportSpam() {
    const model::User user = controller_->user();
    const QString screenName = user.screenName();
    // The callbacks capture the screen name and not the view, so the answer can still be announced
    // after the page is closed. The log gets the error's details, the user only a short message.
    timelines::TimelineAccount::of(account_).clientOrUnavailable()->reportSpam(
        user.id(),
        [screenName](const api::JSON&, const api::HTTPResponse&) {
            model::Announcements::postSuccess(tr("@%1 reported as spam").arg(screenName));
        },
        [screenName](const api::RequestError& error) {
            qCInfo(lcUsers) << "spam report failed:" << error.description();
            model::Announcements::postError(tr("Cannot report @%1").arg(screenName));
        });
}

// ---- appearance

void UserProfileView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    // The colours are stored first, since link cells and section labels read them when they are
    // built, which the reload at the end brings about.
    tint_ = tint;
    secondaryText_ = theme.secondaryTextColor();
    mainBackground_ = theme.mainBackground();
    theme.applyListPalette(this, theme.secondaryBackground(), tint);
    theme.applyListPalette(table_, theme.secondaryBackground(), tint);
    theme.applyListPalette(unavailable_, theme.secondaryBackground(), tint);
    header_->setAutoFillBackground(true);
    kit::setPaletteColors(header_, {{QPalette::Window, theme.mainBackground()}});
    kit::setPaletteColors(screenName_, {{QPalette::WindowText, theme.primaryTextColor()}});
    followsYou_->setStyleSheet(QStringLiteral("QLabel#followsYou { color: %1; background: %2; border-radius: 4px; }")
                                   .arg(theme.secondaryTextColor().name(), theme.secondaryBackground().name()));
    const QColor label = app::readableTextOn(tint);
    // %1 is the tint, %2 the darker tint for the disabled state, %3 the label colour and %4 the
    // same at 70 % for the pressed state. HexArgb is needed there, because name() by default
    // leaves the alpha out.
    followButton_->setStyleSheet(
        QStringLiteral("QPushButton#followButton { color: %3; background: %1; border: none; border-radius: 4px; "
                       "padding: 1px 10px; } QPushButton#followButton:pressed { color: %4; } "
                       "QPushButton#followButton:disabled { background: %2; }")
            .arg(tint.name(), tint.darker(130).name(), label.name(), app::withAlpha(label, 0.7).name(QColor::HexArgb)));
    avatar_->setStyleSheet(QString());
    headerImage_->setBackgroundColor(profileColor_.value_or(theme.mediaPreviewBackground()));
    table_->reloadData();
}

// The size is an offset added to each base size: 2 makes the name 20 and the screen name 18. It is
// stored for fonts made later, and the header is laid out again because the size hints have
// changed.
void UserProfileView::onTextSizeChange(double size) {
    textSize_ = size;
    name_->setFont(status::systemFont(18 + size, QFont::Bold));
    screenName_->setFont(status::systemFont(16 + size));
    followsYou_->setFont(status::systemFont(13 + size));
    layoutHeader();
    table_->reloadData();
}

QWidget* UserProfileView::showListMemberships() {
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("presentedSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* form = new ManageUserListsViewController(account_, controller_->user());
    sheet->setWindowTitle(form->title());
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the form to the layout makes the sheet its parent, so it is destroyed with the sheet.
    layout->addWidget(form);
    sheet->resize(420, 480);
    // open() does not wait for the sheet to close. The returned form is valid only until then, as
    // the sheet deletes itself.
    sheet->open();
    return form;
}

} // namespace nuvra::users
