// What the focused status's buttons, its account sheets and its menus do.
#include "detail/StatusDetailView.h"

#include "app/ColourLayoutHelpers.h"
#include "platform/Guarded.h"

#include "api/TwitterClient.h"
#include "detail/ClientSource.h"
#include "kit/Alerts.h"
#include "kit/Icons.h"
#include "model/Announcements.h"
#include "platform/LogCategories.h"
#include "settings/MuteActions.h"
#include "store/Realm.h"
#include "api/FailureMessage.h"
#include "timelines/StatusToggles.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace nuvra::detail {

namespace {

using Actions = QList<kit::AlertAction>;

// Appends one item to a sheet under construction, so the order of the calls is the order of the
// list. The Cancel items pass an empty effect, because dismissing the sheet needs no work.
void add(Actions& actions, const QString& title, std::function<void()> effect,
         kit::AlertActionStyle style = kit::AlertActionStyle::Default) {
    actions.append({title, style, std::move(effect)});
}

} // namespace

// ---- the focused cell ---------------------------------------------------------------------------

void StatusDetailView::didTapAvatar() {
    // The avatar belongs to the shown status, so on a retweet the tap leads to the author of the
    // carried tweet and not to the retweeter. A status without a user, or a screen without routes,
    // makes the tap do nothing.
    const model::User author = status_.shownStatus().user();
    if (!author.isNull() && routes())
        routes()->didSelectUser(author);
}

void StatusDetailView::didTapQuotedStatus() {
    const model::Status quoted = status_.shownStatus().quotedStatus();
    if (!quoted.isNull() && routes())
        routes()->didSelectStatus(quoted);
}

void StatusDetailView::didTapReply() {
    // Reply and quote pass on status_ as it was given, retweet wrapper included, with the focused
    // cell as the source. That cell can be null here, because focusedCell() yields null when the
    // table has no such cell.
    if (routes())
        routes()->perform(settings::StatusAction::reply, status_, focusedCell());
}

void StatusDetailView::didTapQuote() {
    if (routes())
        routes()->perform(settings::StatusAction::quote, status_, focusedCell());
}

// The cell argument is ignored, and toggle() looks the button up itself. That is why the router's
// key action in the constructor can pass a focusedCell() that is null.
void StatusDetailView::didTapRetweet(status::StatusDetailTableViewCell*) {
    toggle(settings::StatusAction::retweet, status_.shownStatus(), timelineAccount_, true);
}

void StatusDetailView::didTapLike(status::StatusDetailTableViewCell*) {
    toggle(settings::StatusAction::like, status_.shownStatus(), timelineAccount_, true);
}

void StatusDetailView::didLongPressLikeButton(status::CounterButton* button) {
    // A long press offers the other accounts, where a plain tap acts for the screen's own account.
    showAccountSheet(settings::StatusAction::like, button);
}

void StatusDetailView::didLongPressRetweetButton(status::CounterButton* button) {
    showAccountSheet(settings::StatusAction::retweet, button);
}

void StatusDetailView::didTapMore(QWidget* button) {
    showMoreMenu(button);
}

void StatusDetailView::didTapSourceLabel(QWidget* label) {
    showSourceMenu(label);
}

void StatusDetailView::didTapRetweeters() {
    if (status::ScreenRoutes* r = screenRoutes())
        r->showRetweeters(status_);
}

void StatusDetailView::didSelectLink(const status::StatusLink& link) {
    if (routes())
        routes()->didSelectLink(link);
}

void StatusDetailView::didLongPressLink(const status::StatusLink& link, QWidget* sourceView, const QPoint& point) {
    if (routes())
        routes()->didLongPressLink(link, sourceView, point);
}

void StatusDetailView::didSelectMedia(const model::MediaEntity& entity) {
    // The status goes along with the entity and is the unshown wrapper, as for reply and quote.
    if (routes())
        routes()->didSelectMedia(entity, status_);
}

void StatusDetailView::didSelectImage(int index, const QList<model::MediaEntity>& entities) {
    if (routes())
        routes()->didSelectImage(index, entities);
}

// ---- like and retweet -------------------------------------------------------------------------------

// The screen's account shows its new mark at once; the counter follows the service's answer (for
// a stored status through the store). A request that fails puts the mark back and says so.
// Another account's toggle changes nothing shown but the counter.
void StatusDetailView::toggle(settings::StatusAction action, const model::Status& subject,
                              const timelines::TimelineAccount& acting, bool fromScreenAccount) {
    const bool like = action == settings::StatusAction::like;
    // The mark is read before anything is changed. It decides which way the button flips now, and
    // it is the value the failure handler restores.
    const bool was = like ? subject.likedByMe() : subject.retweetedByMe();
    // The button is looked up each time it is needed and never kept as a pointer, since the table
    // may have reloaded the row or dropped the cell by the time an answer arrives. A null result
    // means there is nothing on screen to repaint.
    const auto button = platform::guarded(this, [this, like]() -> status::CounterButton* {
        status::StatusDetailTableViewCell* cell = focusedCell();
        if (!cell)
            return nullptr;
        return like ? cell->likeButton() : cell->retweetButton();
    });
    // The flip is queued for the next turn of the event loop, so it runs after this function has
    // handed the request over. For a liked tweet was is true and the button goes dark; for one not
    // yet liked it lights up and pulses.
    if (fromScreenAccount)
        QTimer::singleShot(0, this, [button, was] {
            if (status::CounterButton* shown = button()) {
                shown->setHighlighted(!was);
                // A mark turned on pulses its icon.
                if (!was)
                    app::pulse(shown, 1.0, 1.5, 0.1);
            }
        });
    auto completion =
        platform::guarded(this, [this, like, fromScreenAccount](bool state, const std::optional<model::Status>& reply) {
            // Without a status in the answer there is no new count to show, so the row stays as it
            // is.
            if (!reply)
                return;
            model::Status shown = status_.shownStatus();
            // A stored status gets its new values through the store. When status_ itself is
            // stored, the observer set up in viewDidLoad reloads the table, so writing here as
            // well would be a second path to the same change.
            if (shown.isManaged())
                return;
            // The answer may itself be a retweet that wraps the tweet, so the count is read from
            // the status it carries.
            const model::Status answered = reply->shownStatus();
            if (like) {
                // The mark describes the screen's own account. If another account likes a tweet
                // that had 4 likes, the count becomes the answered one, say 5, while this
                // account's heart stays as it was.
                if (fromScreenAccount)
                    shown.setLikedByMe(state);
                shown.setLikeCount(answered.likeCount());
            } else {
                if (fromScreenAccount)
                    shown.setRetweetedByMe(state);
                shown.setRetweetCount(answered.retweetCount());
            }
            // Configures the focused row afresh so that the count appears. The other rows are left
            // alone, as they do not show this status.
            table_->reloadRows({focusedPath()});
        });
    // This handler is not bound to the screen: the message is posted even if the screen has closed
    // meanwhile, and only the repaint depends on finding a button.
    auto failure = [button, was, like, fromScreenAccount](const api::RequestError& error) {
        if (fromScreenAccount)
            if (status::CounterButton* shown = button())
                shown->setHighlighted(was);
        model::Announcements::postError(
            (like ? tr("Could not like the tweet: %1") : tr("Could not retweet: %1")).arg(api::failureMessage(error)));
    };
    if (like)
        timelines::toggleLike(subject, acting, std::move(completion), std::move(failure));
    else
        timelines::toggleRetweet(subject, acting, std::move(completion), std::move(failure));
}

// Lists every stored account except the screen's own, each item leading to toggleFrom(). Without a
// store, or with a single account, the sheet holds just Cancel.
QMenu* StatusDetailView::showAccountSheet(settings::StatusAction action, QWidget* anchor) {
    const bool like = action == settings::StatusAction::like;
    Actions actions;
    const store::RealmRef realm = store::Realm::openDefault();
    if (realm) {
        const std::vector<store::Object> others = model::Account::allBut(*realm, account_.id()).objects();
        for (const store::Object& object : others) {
            const model::Account other(object);
            // Id and name are taken out as plain strings because the item's effect runs later,
            // when the store reference and the objects of this loop are gone.
            const QString otherId = other.id();
            const QString screenName = other.screenName();
            add(actions, QLatin1Char('@') + screenName, platform::guarded(this, [this, action, otherId, screenName] {
                    toggleFrom(action, otherId, screenName);
                }));
        }
    }
    add(actions, tr("Cancel"), {}, kit::AlertActionStyle::Cancel);
    return presentSheet(like ? QStringLiteral("likeFromSheet") : QStringLiteral("retweetFromSheet"),
                        like ? tr("Like from") : tr("Retweet from"), actions, anchor);
}

// The other account's own view of the status decides between like and unlike: its stored copy, or
// else the service's answer for that account.
void StatusDetailView::toggleFrom(settings::StatusAction action, const QString& accountId, const QString& screenName) {
    // The acting account is built from the id and name carried by the menu item. It supplies the
    // client for the request and the owner of the fetched status, so the screen's account stays
    // out of it.
    const timelines::TimelineAccount acting = timelines::TimelineAccount::stored(accountId, screenName);
    const QString id = status_.shownStatus().id();
    if (const store::RealmRef realm = store::Realm::openDefault()) {
        // Copies are looked up by account and status id, because the like and retweet marks differ
        // between accounts. A hit saves the request and ends the method here.
        if (const model::Status stored = model::Status::find(*realm, accountId, id); !stored.isNull()) {
            toggle(action, stored, acting, false);
            return;
        }
    }
    // With no stored copy, the service is asked as the acting account. Using the screen's copy
    // instead could reverse the action: if this account likes the tweet and the other does not,
    // the toggle would send an unlike for the other.
    acting.clientOrUnavailable()->fetchStatus(
        id, {}, std::nullopt,
        platform::guarded(this,
                          [this, action, acting](const api::JSON& json, const api::HTTPResponse&) {
                              const std::optional<model::Status> theirs = model::Status::fromJson(json, acting.id);
                              if (theirs)
                                  toggle(action, theirs->shownStatus(), acting, false);
                          }),
        [action](const api::RequestError& error) {
            // The wording matches that of toggle(), so a failure to look the tweet up reads like a
            // failure of the action the user chose.
            model::Announcements::postError((action == settings::StatusAction::like ? tr("Could not like the tweet: %1")
                                                                                    : tr("Could not retweet: %1"))
                                                .arg(api::failureMessage(error)));
        });
}

// ---- the client menu ------------------------------------------------------------------------------

QMenu* StatusDetailView::showSourceMenu(QWidget* anchor) {
    // The source is kept in its raw form next to the parsed one: the parsed name and address serve
    // the title and the View item, while muting is given the raw text.
    const QString source = status_.shownStatus().source();
    const ClientSource client = ClientSource::parse(source);
    Actions actions;
    const QUrl url = client.url;
    add(actions, tr("View"), platform::guarded(this, [this, url] {
            // Only a web address is opened; the source is the client's own text.
            if (!routes() || !isWebAddress(url))
                return;
            // The address takes the same route as a tapped link in the tweet. If no link can be
            // made from it, nothing opens.
            if (const std::optional<status::StatusLink> link = status::StatusLink::fromValue(url.toString()))
                routes()->didSelectLink(*link);
        }));
    const QString accountId = account_.id();
    // The account id and the source are copied into the lambda and only the closing step is bound
    // to the screen, so the mute is carried out even if the screen has gone.
    add(actions, tr("Mute"), [accountId, source, close = platform::guarded(this, [this] { closeScreen(); })] {
        settings::MuteActions::muteClient(accountId, source);
        close();
    });
    add(actions, tr("Cancel"), {}, kit::AlertActionStyle::Cancel);
    return presentSheet(QStringLiteral("sourceMenu"), client.name, actions, anchor);
}

// ---- the more-menu --------------------------------------------------------------------------------

QMenu* StatusDetailView::showMoreMenu(QWidget* anchor) {
    Actions actions;
    // The control can be deleted while the menu is open, for instance when its cell goes. The
    // pointer then turns null instead of dangling.
    QPointer<QWidget> source(anchor);
    // Two views of one tweet: if B retweeted A's tweet, focused is B's retweet and shown is A's
    // tweet. The text to share comes from shown; the routed actions receive focused.
    const model::Status focused = status_;
    const model::Status shown = status_.shownStatus();
    // Builds the effect for those items that only forward an action to the routes. The routes are
    // looked up when the item is chosen, not when the menu is built.
    const auto perform = [this, focused, source](settings::StatusAction action) {
        return platform::guarded(this, [this, focused, source, action] {
            if (routes())
                routes()->perform(action, focused, source);
        });
    };
    add(actions, tr("Share Tweet Text"), platform::guarded(this, [this, shown, source] {
            if (status::ScreenRoutes* r = screenRoutes())
                r->shareText(shown.displayText(), source);
        }));
    add(actions, tr("Share Tweet Link"), perform(settings::StatusAction::share));
    add(actions, tr("Add to Bookmarks"), perform(settings::StatusAction::bookmark));
    add(actions, tr("Show Thread"), perform(settings::StatusAction::showThread));
    add(actions, tr("Translate"), platform::guarded(this, [this, focused] {
            if (status::ScreenRoutes* r = screenRoutes())
                r->translate(focused);
        }));
    add(actions, tr("View on Twitter"), perform(settings::StatusAction::viewOnTwitter));
    const model::Account account = account_;
    // Closes the screen first and mutes afterwards. The lambda holds its own copies of the
    // account, id and name, so muting does not touch the screen that close() may have removed.
    const auto mute = [this, account](const model::User& user) {
        return [account, userId = user.id(), screenName = user.screenName(),
                close = platform::guarded(this, [this] { closeScreen(); })] {
            close();
            settings::MuteActions::muteUser(account, userId, screenName);
        };
    };
    // Unlike mute, the whole effect is bound to the screen, because reportSpam() uses the screen's
    // account and client.
    const auto report = [this](const model::User& user) {
        return platform::guarded(
            this, [this, userId = user.id(), screenName = user.screenName()] { reportSpam(userId, screenName); });
    };
    const model::User author = shown.user();
    if (!author.isNull()) {
        add(actions, tr("Mute @%1").arg(author.screenName()), mute(author), kit::AlertActionStyle::Destructive);
        add(actions, tr("Report @%1 for spam").arg(author.screenName()), report(author),
            kit::AlertActionStyle::Destructive);
    }
    const model::User retweeter = focused.user();
    // For a plain tweet, focused.user() is the author again, and without the retweet check the
    // same person would be listed twice. For B's retweet of A's tweet, the menu offers mute and
    // report for A and then for B.
    if (!focused.retweetedStatus().isNull() && !retweeter.isNull()) {
        add(actions, tr("Mute @%1").arg(retweeter.screenName()), mute(retweeter), kit::AlertActionStyle::Destructive);
        add(actions, tr("Report @%1 for spam").arg(retweeter.screenName()), report(retweeter),
            kit::AlertActionStyle::Destructive);
    }
    // Ownership is judged by the shown tweet's author, so one's own tweet can be deleted even when
    // the screen shows someone else's retweet of it.
    if (!author.isNull() && author.id() == account_.id())
        add(actions, tr("Delete"), platform::guarded(this, [this] { deleteStatus(); }),
            kit::AlertActionStyle::Destructive);
    add(actions, tr("Cancel"), {}, kit::AlertActionStyle::Cancel);
    return presentSheet(QStringLiteral("moreMenu"), QString(), actions, anchor);
}

// An action sheet at the control that asked: its items, a title section when given; dismissing it
// is the cancel.
QMenu* StatusDetailView::presentSheet(const QString& name, const QString& title, const QList<kit::AlertAction>& actions,
                                      QWidget* anchor) {
    // Without an anchor the sheet opens at the screen itself, so the rectangle below always
    // belongs to a real widget.
    QWidget* at = anchor ? anchor : this;
    QMenu* sheet = kit::showActionSheet(at, at->rect(), title, actions);
    if (sheet) {
        // The object name tells the sheets apart, as the more-menu has no title. A null sheet is
        // passed back to the caller untouched.
        sheet->setObjectName(name);
        themeMenu(sheet);
    }
    return sheet;
}

void StatusDetailView::reportSpam(const QString& userId, const QString& screenName) {
    // Both callbacks hold nothing but the name, so the result is announced even if the user has
    // left the screen before the answer comes.
    timelineAccount_.clientOrUnavailable()->reportSpam(
        userId, [screenName](const api::JSON&, const api::HTTPResponse&) { reportSpamSucceeded(screenName); },
        [screenName](const api::RequestError&) { reportSpamFailed(screenName); });
}

void StatusDetailView::reportSpamSucceeded(const QString& screenName) {
    model::Announcements::postSuccess(tr("@%1 reported as spam").arg(screenName));
}

void StatusDetailView::reportSpamFailed(const QString& screenName) {
    model::Announcements::postError(tr("Cannot report @%1").arg(screenName));
}

// The shown status is the author's own (for a retweet of it, the status it carries): that is the
// one deleted.
void StatusDetailView::deleteStatus() {
    // The id is copied up front, since the answer arrives later and the screen may be gone by
    // then.
    const QString id = status_.shownStatus().id();
    timelineAccount_.clientOrUnavailable()->destroyStatus(
        id, true,
        [id, close = platform::guarded(this, [this] { closeScreen(); })](const api::JSON&) {
            // This runs once the service has accepted the deletion. The screen is closed before
            // the stored copy is removed, as it shows that very status.
            close();
            // The tweet is already gone at the service here, so a store failure is logged and not
            // announced as a failed deletion.
            if (const store::MaybeError error = settings::MuteActions::removeDeletedStatus(id))
                qCWarning(lcDetail) << "the deleted tweet stays in the store:" << error->message;
        },
        [](const api::RequestError& error) {
            model::Announcements::postError(tr("Could not delete the tweet: %1").arg(api::failureMessage(error)));
        });
}

} // namespace nuvra::detail
