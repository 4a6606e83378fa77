/*
 * Collects one author's thread in steps and shows it in a table when the last step is done. load()
 * starts with the focused status, fetches the earlier tweets if that status answers its own
 * author, then pages through the later ones; buildThread() joins them and hands the table to the
 * loading container. The steps share thread_, which holds the focused status from the start and so
 * is not empty when the rows are made. The table reads thread_ directly, and the router looks up
 * statuses in it through statusAt().
 */
#include "detail/ThreadViewController.h"

#include "api/FailureMessage.h"
#include "api/TwitterClient.h"
#include "detail/ConversationOrder.h"
#include "detail/ThreadHeaderViewCell.h"
#include "kit/NavigationItem.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "status/StatusReplyTableViewCell.h"
#include "timelines/StatusIds.h"
#include "platform/Guarded.h"

namespace nuvra::detail {

namespace {
constexpr int kThreadEstimatedRowHeight = 160;
const QString kHeaderIdentifier = QStringLiteral("header");
} // namespace

// Members are initialised in the order they are declared, so status_ has to stay declared before
// thread_, which copies it.
ThreadViewController::ThreadViewController(const model::Account& account, const model::Status& status, QWidget* parent)
    : kit::LoadingContainer(parent),
      account_(account),
      timelineAccount_(timelines::TimelineAccount::of(account)),
      status_(status.shownStatus()),
      thread_{status_},
      table_(new kit::TableView(this)) {
    platform::assertMainThread("ThreadViewController");
    setObjectName(QStringLiteral("ThreadViewController"));
    table_->hide();
    table_->setObjectName(QStringLiteral("threadTable"));
    table_->setAccessibleName(tr("Thread"));
    table_->setEstimatedRowHeight(kThreadEstimatedRowHeight);
    table_->registerCell(kHeaderIdentifier, [] { return new ThreadHeaderViewCell(kHeaderIdentifier); });
    table_->registerCell(QString(status::StatusReplyTableViewCell::kIdentifier),
                         [] { return new status::StatusReplyTableViewCell; });
    // The router gets a lookup instead of the statuses themselves, so it sees thread_ as it is at
    // the time of the call.
    router_ = new status::StatusRowRouter(
        table_, account, [this](kit::IndexPath path) { return statusAt(path); }, this);
    table_->setDataSource(this);
    table_->setDelegate(router_);
    kit::NavigationItem::of(this)->setTitle(tr("Thread"));
    registerForThemeChanges();
}

// Starting again from the focused status alone keeps a repeated load from adding the same tweets
// twice. A status that answers nobody, or someone other than its author, goes straight to the
// later tweets.
void ThreadViewController::load() {
    thread_ = {status_};
    if (status_.inReplyToStatusId() && answersItsAuthor(status_))
        loadParents();
    else
        loadRecent();
}

namespace {
// Both bounds are optional: the earlier tweets are asked for with only an upper id, the later ones
// with the focused status as the lower id.
api::UserTimelineOptions threadPage(const std::optional<QString>& sinceId, const std::optional<QString>& maxId) {
    api::UserTimelineOptions options;
    options.page = api::TwitterPage{sinceId, maxId, ThreadViewController::kPageSize};
    // The rows show their author, so the users come along.
    options.trimUser = false;
    options.includeEntities = true;
    options.includeRetweets = false;
    return options;
}
} // namespace

// Asks for a single page, so a parent further back than that page is not found. chainAbove() picks
// the tweets to keep from it, and the later tweets are requested only once this answer has been
// handled.
void ThreadViewController::loadParents() {
    const model::User author = status_.user();
    timelineAccount_.clientOrUnavailable()->fetchUserTimeline(
        author.isNull() ? QString() : author.id(), threadPage(std::nullopt, timelines::maxIdBelow(status_.id())),
        std::nullopt,
        platform::guarded(this,
                          [this](const api::JSON& json, const api::HTTPResponse&) {
                              // Only an answer that is not an array counts as an error. An empty
                              // array goes on to the later tweets.
                              if (!json.asArray()) {
                                  showError(tr("The earlier tweets of the thread could not be read."));
                                  return;
                              }
                              const std::vector<model::Status> page = model::Status::fromJsonArray(json, account_.id());
                              const std::vector<model::Status> chain = chainAbove(status_, page);
                              thread_.insert(thread_.end(), chain.begin(), chain.end());
                              sortByTime(thread_);
                              loadRecent();
                          }),
        platform::guarded(this, [this](const api::RequestError& error) {
            // A failure here ends the load with an error, unlike one in loadRecentPage(), which
            // still builds the thread.
            qCInfo(lcDetail) << "the earlier tweets of the thread failed:" << error.description();
            showError(tr("Could not load the thread: %1").arg(api::failureMessage(error)));
        }));
}

// The time of the status is needed to work out the upper id of the window. Without it the thread
// is built from what thread_ already holds.
void ThreadViewController::loadRecent() {
    const std::optional<QDateTime> time = status_.timestamp();
    if (!time) {
        buildThread({});
        return;
    }
    loadRecentPage(idAtTime(*time, kLaterWindowSeconds), {});
}

// Walks back from the end of the window towards the focused status, carrying the tweets found so
// far from call to call. An empty page ends the walk, so 250 tweets in pages of 200 and 50 take a
// third request.
void ThreadViewController::loadRecentPage(const std::optional<QString>& maxId, std::vector<model::Status> collected) {
    const model::User author = status_.user();
    timelineAccount_.clientOrUnavailable()->fetchUserTimeline(
        author.isNull() ? QString() : author.id(), threadPage(status_.id(), timelines::maxIdBelow(maxId)), std::nullopt,
        platform::guarded(this,
                          [this, collected](const api::JSON& json, const api::HTTPResponse&) mutable {
                              const std::vector<model::Status> page = model::Status::fromJsonArray(json, account_.id());
                              if (page.empty()) {
                                  buildThread(collected);
                                  return;
                              }
                              // The last entry is taken as the oldest, which relies on the
                              // timeline being newest first. The next request has to stay below
                              // this id: if the same tweet came back each time, no page would be
                              // empty and the walk would not end.
                              const QString oldest = page.back().id();
                              collected.insert(collected.end(), page.begin(), page.end());
                              loadRecentPage(oldest, std::move(collected));
                          }),
        platform::guarded(this, [this, collected](const api::RequestError& error) {
            // The pages already collected are used and no error is shown, so the thread may lack
            // some later tweets.
            qCInfo(lcDetail) << "a later page of the thread failed:" << error.description();
            buildThread(collected);
        }));
}

// The end of every successful path. The recent tweets are all the author's tweets in the window,
// so repliesThreadedFrom() first picks those that belong to the thread; sorting then puts them in
// order with the earlier ones.
void ThreadViewController::buildThread(const std::vector<model::Status>& recent) {
    const std::vector<model::Status> replies = repliesThreadedFrom(status_.id(), recent);
    thread_.insert(thread_.end(), replies.begin(), replies.end());
    sortByTime(thread_);
    built_ = true;
    embed(table_);
    table_->reloadData();
}

std::optional<model::Status> ThreadViewController::statusAt(kit::IndexPath path) const {
    // The header row opens the first tweet of the thread.
    const int row = path.section == 0 ? 0 : path.row;
    // A path outside the thread gives no status. identifierForRow() and cellForRow() do not check,
    // and rely on being asked only for rows that numberOfRows() reports.
    if (row < 0 || row >= int(thread_.size()))
        return std::nullopt;
    return thread_[size_t(row)];
}

int ThreadViewController::numberOfRows(const kit::TableView&, int section) const {
    return section == 0 ? 1 : int(thread_.size());
}

QString ThreadViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    if (path.section == 0)
        return kHeaderIdentifier;
    return thread_[size_t(path.row)].id();
}

kit::TableViewCell* ThreadViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    if (path.section == 0) {
        // The cast is unchecked and holds because the constructor registers this cell type under
        // this identifier; change the two together.
        auto* header = static_cast<ThreadHeaderViewCell*>(table.dequeueReusableCell(kHeaderIdentifier));
        // After sorting, the front is the oldest tweet, so the date is that of the thread's start
        // and not of the focused status. The count includes the focused one: two earlier and three
        // later tweets give 6.
        header->configure(status_.user(), thread_.front().timestamp(), int(thread_.size()));
        return header;
    }
    auto* cell = static_cast<status::StatusReplyTableViewCell*>(
        table.dequeueReusableCell(QString(status::StatusReplyTableViewCell::kIdentifier)));
    cell->setDelegate(router_);
    cell->configure(thread_[size_t(path.row)]);
    // The flags say whether a tweet row lies above and below. Of three rows the first gets false
    // and true, the middle true and true, the last true and false; a lone tweet gets neither.
    cell->showThreadLines(path.row > 0, path.row + 1 < int(thread_.size()));
    return cell;
}

void ThreadViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette palette = table_->palette();
    // Both roles get the same colour, so the background is the same whichever of the two is used
    // to fill it.
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    palette.setColor(QPalette::Base, theme.secondaryBackground());
    table_->setPalette(palette);
    table_->viewport()->setAutoFillBackground(true);
    table_->viewport()->setPalette(palette);
}

} // namespace nuvra::detail
