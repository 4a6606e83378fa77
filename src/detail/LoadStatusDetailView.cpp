#include "detail/LoadStatusDetailView.h"

#include "api/TwitterClient.h"
#include "detail/StatusDetailView.h"
#include "kit/NavigationItem.h"
#include "platform/Guarded.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "store/Realm.h"

#include <QVBoxLayout>

namespace nuvra::detail {

LoadStatusDetailView::LoadStatusDetailView(const QString& statusId, const model::Account& account, QWidget* parent)
    : QWidget(parent),
      statusId_(statusId),
      account_(account),
      timelineAccount_(timelines::TimelineAccount::of(account)),
      indicator_(new kit::ActivityIndicator(this)),
      repliesIndicator_(new kit::ActivityIndicator),
      stateView_(new kit::EmptyStateView(this)) {
    platform::assertMainThread("LoadStatusDetailView");
    setObjectName(QStringLiteral("LoadStatusDetailView"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    repliesIndicator_->setParent(this);
    repliesIndicator_->setObjectName(QStringLiteral("repliesIndicator"));
    repliesIndicator_->setAccessibleName(tr("Loading replies"));
    repliesIndicator_->setHidesWhenStopped(false);
    indicator_->setAccessibleName(tr("Loading"));
    stateView_->hide();
    connect(stateView_, &kit::EmptyStateView::tryAgain, this, [this] {
        stateView_->hide();
        indicator_->show();
        indicator_->startAnimating();
        fetchStatus();
    });
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(tr("Tweet"));
    item->setBackTitle(QString());
    registerForThemeChanges();
}

void LoadStatusDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        viewDidLoad();
    }
}

void LoadStatusDetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = indicator_->sizeHint();
    indicator_->setGeometry(QRect(rect().center() - QPoint(size.width() / 2, size.height() / 2), size));
    stateView_->setGeometry(rect());
}

void LoadStatusDetailView::viewDidLoad() {
    indicator_->startAnimating();
    repliesIndicator_->startAnimating();
    kit::NavigationItem::of(this)->setRightItems({repliesIndicator_});
    const store::RealmRef realm = store::Realm::openDefault();
    const model::Status stored = realm ? model::Status::find(*realm, account_.id(), statusId_) : model::Status();
    if (stored.isNull()) {
        fetchStatus();
        return;
    }
    const model::Status shown = stored.shownStatus();
    // A quote whose quoted status was never stored is asked for again, quote and all.
    if (shown.quotedStatusId() && shown.quotedStatus().isNull())
        fetchStatus();
    else
        embed(stored);
}

void LoadStatusDetailView::fetchStatus() {
    const QString accountId = account_.id();
    timelineAccount_.clientOrUnavailable()->fetchStatus(
        statusId_, {}, std::nullopt,
        platform::guarded(this,
                          [this, accountId](const api::JSON& json, const api::HTTPResponse&) {
                              // The fetched status is shown, not stored.
                              if (const std::optional<model::Status> status = model::Status::fromJson(json, accountId))
                                  embed(*status);
                              else
                                  showFailure(api::TwitterError(QStringLiteral("The answer is not a tweet."),
                                                                api::TwitterError::ErrorKind::malformedResponse()));
                          }),
        platform::guarded(this, [this](const api::RequestError& error) { showFailure(error); }));
}

bool LoadStatusDetailView::meansNotAvailable(const api::RequestError& error) {
    const api::TwitterError* twitter = error.twitterError();
    if (!twitter || twitter->kind.type() != api::TwitterError::ErrorKind::Type::urlResponseError)
        return false;
    const qint64 code = twitter->kind.errorCode();
    return twitter->kind.status() == 404 || code == 144 || code == 34 || code == 179 || code == 63;
}

void LoadStatusDetailView::showFailure(const api::RequestError& error) {
    indicator_->stopAnimating();
    indicator_->hide();
    repliesIndicator_->stopAnimating();
    kit::NavigationItem::of(this)->setRightItems({});
    notAvailable_ = meansNotAvailable(error);
    if (notAvailable_) {
        stateView_->showMessage(tr("This Tweet is not available."));
    } else {
        const api::TwitterError* twitter = error.twitterError();
        const std::optional<QString> message = twitter ? twitter->kind.errorMessage() : std::nullopt;
        stateView_->showError(message && !message->isEmpty() ? *message : error.description());
        qCInfo(lcDetail) << "the tweet could not be loaded:" << error.description();
    }
    stateView_->setGeometry(rect());
    stateView_->show();
    stateView_->raise();
}

void LoadStatusDetailView::embed(const model::Status& status) {
    indicator_->stopAnimating();
    indicator_->hide();
    stateView_->hide();
    auto* view = new StatusDetailView(status, account_, this);
    view->setDelegate(delegate());
    view->setRoutes(routes());
    view->setLoadingReplies(platform::guarded(this, [this](bool loading) {
        if (!loading) {
            repliesIndicator_->stopAnimating();
            kit::NavigationItem::of(this)->setRightItems({});
        }
    }));
    static_cast<QVBoxLayout*>(layout())->addWidget(view);
    detailView_ = view;
    view->show();
}

void LoadStatusDetailView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.mainBackground());
    palette.setColor(QPalette::WindowText, theme.primaryTextColor());
    setPalette(palette);
    indicator_->setColor(theme.secondaryTextColor());
    repliesIndicator_->setColor(theme.secondaryTextColor());
}

} // namespace nuvra::detail
