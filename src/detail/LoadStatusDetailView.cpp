/*
 * Takes a status id to either an embedded detail screen or a failure state. load tries the store
 * first and falls back on fetchStatus; both successes meet in embedStatus, and request errors and
 * unreadable replies in showFailure. The bar's spinner is started by load and stopped by
 * showFailure or by the detail screen's report that its replies are done. The routes have to be
 * set before embedStatus runs, because it hands them on just once.
 */
#include "detail/LoadStatusDetailView.h"

#include "api/TwitterClient.h"
#include "detail/StatusDetailView.h"
#include "kit/NavigationItem.h"
#include "platform/Guarded.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "store/Realm.h"
#include "api/FailureMessage.h"

namespace nuvra::detail {

LoadStatusDetailView::LoadStatusDetailView(const QString& statusId, const model::Account& account, QWidget* parent)
    : kit::LoadingContainer(parent),
      statusId_(statusId),
      account_(account),
      timelineAccount_(timelines::TimelineAccount::of(account)),
      repliesIndicator_(new kit::ActivityIndicator) {
    platform::assertMainThread("LoadStatusDetailView");
    setObjectName(QStringLiteral("LoadStatusDetailView"));
    // Lets Qt fill the widget with the palette's Window colour, which onThemeChange sets.
    setAutoFillBackground(true);
    repliesIndicator_->setParent(this);
    repliesIndicator_->setObjectName(QStringLiteral("repliesIndicator"));
    repliesIndicator_->setAccessibleName(tr("Loading replies"));
    // Stopping does not hide the spinner; it leaves the bar when the right items are emptied.
    repliesIndicator_->setHidesWhenStopped(false);
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(tr("Tweet"));
    item->setBackTitle(QString());
    registerForThemeChanges();
}

// showFailure stops the spinner and takes it out of the bar, so each load has to start it and put
// it back.
void LoadStatusDetailView::load() {
    repliesIndicator_->startAnimating();
    kit::NavigationItem::of(this)->setRightItems({repliesIndicator_});
    const store::RealmRef realm = store::Realm::openDefault();
    // A store that does not open gives a null status, which leads to the same request as a status
    // that is not stored.
    const model::Status stored = realm ? model::Status::find(*realm, account_.id(), statusId_) : model::Status();
    if (stored.isNull()) {
        fetchStatus();
        return;
    }
    // Only the check for a missing quote looks at this status; embedStatus gets the stored one
    // itself.
    const model::Status shown = stored.shownStatus();
    // A quote whose quoted status was never stored is asked for again, quote and all.
    if (shown.quotedStatusId() && shown.quotedStatus().isNull())
        fetchStatus();
    else
        embedStatus(stored);
}

// JSON that does not read as a status is turned into a malformedResponse error, so it ends in
// showFailure like a failed request.
void LoadStatusDetailView::fetchStatus() {
    const QString accountId = account_.id();
    timelineAccount_.clientOrUnavailable()->fetchStatus(
        statusId_, {}, std::nullopt,
        platform::guarded(this,
                          [this, accountId](const api::JSON& json, const api::HTTPResponse&) {
                              // The fetched status is shown, not stored.
                              if (const std::optional<model::Status> status = model::Status::fromJson(json, accountId))
                                  embedStatus(*status);
                              else
                                  showFailure(
                                      api::TwitterError(QString(), api::TwitterError::ErrorKind::malformedResponse()));
                          }),
        platform::guarded(this, [this](const api::RequestError& error) { showFailure(error); }));
}

bool LoadStatusDetailView::meansNotAvailable(const api::RequestError& error) {
    // Only an error response from the service can say that the status is gone; other kinds of
    // failure say nothing about it.
    const api::TwitterError* twitter = error.twitterError();
    if (!twitter || twitter->kind.type() != api::TwitterError::ErrorKind::Type::urlResponseError)
        return false;
    using namespace api::TwitterErrorCode;
    const qint64 code = twitter->kind.errorCode();
    // A 404 is enough whatever the error code; with another HTTP status the code decides.
    return twitter->kind.status() == 404 || code == kStatusNotFound || code == kPageDoesNotExist ||
           code == kStatusNotAuthorized || code == kUserSuspended;
}

void LoadStatusDetailView::showFailure(const api::RequestError& error) {
    repliesIndicator_->stopAnimating();
    kit::NavigationItem::of(this)->setRightItems({});
    // Set anew at each failure, so a second attempt that fails for another reason clears the
    // earlier "not available".
    notAvailable_ = meansNotAvailable(error);
    if (notAvailable_) {
        showMessage(tr("This Tweet is not available."));
    } else {
        showError(api::failureMessage(error));
        qCInfo(lcDetail) << "the tweet could not be loaded:" << error.description();
    }
}

void LoadStatusDetailView::embedStatus(const model::Status& status) {
    auto* view = new StatusDetailView(status, account_, this);
    // The routes are handed over before embed, so the detail screen has them by the time it is put
    // in place.
    view->setScreenRoutes(screenRoutes());
    view->setRoutes(routes());
    view->setLoadingReplies(platform::guarded(this, [this](bool loading) {
        // Only the end of loading matters here, since load has already started the spinner.
        if (!loading) {
            repliesIndicator_->stopAnimating();
            kit::NavigationItem::of(this)->setRightItems({});
        }
    }));
    detailView_ = view;
    embed(view);
}

void LoadStatusDetailView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.mainBackground());
    palette.setColor(QPalette::WindowText, theme.primaryTextColor());
    setPalette(palette);
    // Two spinners need the colour: the one in the middle of the cover and the one in the bar.
    cover()->indicator()->setColor(theme.secondaryTextColor());
    repliesIndicator_->setColor(theme.secondaryTextColor());
}

} // namespace nuvra::detail
