#include "detail/ThreadViewController.h"

#include "api/TwitterClient.h"
#include "detail/ConversationOrder.h"
#include "detail/ThreadHeaderViewCell.h"
#include "kit/NavigationItem.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "status/StatusReplyTableViewCell.h"
#include "timelines/StatusIds.h"

#include <QPointer>
#include <QVBoxLayout>

namespace nuvra::detail {

namespace {
constexpr int threadEstimatedRowHeight = 160;
const QString headerIdentifier = QStringLiteral("header");
} // namespace

ThreadViewController::ThreadViewController(const model::Account& account, const model::Status& status, QWidget* parent)
    : QWidget(parent),
      account_(account),
      timelineAccount_(timelines::TimelineAccount::of(account)),
      status_(status.shownStatus()),
      thread_{status_},
      table_(new kit::TableView(this)),
      loadingView_(new kit::LoadingCover(this)),
      errorView_(new kit::EmptyStateView(this)) {
    platform::assertMainThread("ThreadViewController");
    setObjectName(QStringLiteral("ThreadViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    table_->setObjectName(QStringLiteral("threadTable"));
    table_->setAccessibleName(tr("Thread"));
    table_->setEstimatedRowHeight(threadEstimatedRowHeight);
    table_->registerCell(headerIdentifier, [] { return new ThreadHeaderViewCell(headerIdentifier); });
    table_->registerCell(QString(status::StatusReplyTableViewCell::identifier),
                         [] { return new status::StatusReplyTableViewCell; });
    router_ = new status::StatusRowRouter(
        table_, account, [this](kit::IndexPath path) { return statusAt(path); }, this);
    table_->setDataSource(this);
    table_->setDelegate(router_);
    errorView_->hide();
    connect(errorView_, &kit::EmptyStateView::tryAgain, this, [this] {
        errorView_->hide();
        loadingView_->show();
        loadingView_->raise();
        start();
    });
    kit::NavigationItem::of(this)->setTitle(tr("Thread"));
    registerForThemeChanges();
}

void ThreadViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        loadingView_->raise();
        start();
    }
}

void ThreadViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    loadingView_->setGeometry(rect());
    errorView_->setGeometry(rect());
}

void ThreadViewController::start() {
    thread_ = {status_};
    if (status_.inReplyToStatusId() && answersItsAuthor(status_))
        loadParents();
    else
        loadRecent();
}

namespace {
api::UserTimelineOptions threadPage(const std::optional<QString>& sinceId, const std::optional<QString>& maxId) {
    api::UserTimelineOptions options;
    options.page = api::TwitterPage{sinceId, maxId, ThreadViewController::pageSize};
    // The rows show their author, so the users come along.
    options.trimUser = false;
    options.includeEntities = true;
    options.includeRetweets = false;
    return options;
}
} // namespace

void ThreadViewController::loadParents() {
    QPointer<ThreadViewController> self(this);
    const model::User author = status_.user();
    timelineAccount_.clientOrUnavailable()->fetchUserTimeline(
        author.isNull() ? QString() : author.id(), threadPage(std::nullopt, timelines::maxIdBelow(status_.id())),
        std::nullopt,
        [self](const api::JSON& json, const api::HTTPResponse&) {
            if (!self)
                return;
            if (!json.asArray()) {
                self->loadingView_->hide();
                self->errorView_->showError(tr("The earlier tweets of the thread could not be read."));
                self->errorView_->show();
                return;
            }
            const std::vector<model::Status> page = model::Status::fromJsonArray(json, self->account_.id());
            const std::vector<model::Status> chain = chainAbove(self->status_, page);
            self->thread_.insert(self->thread_.end(), chain.begin(), chain.end());
            sortByTime(self->thread_);
            self->loadRecent();
        },
        [self](const api::RequestError& error) {
            if (!self)
                return;
            qCInfo(lcDetail) << "the earlier tweets of the thread failed:" << error.description();
            self->loadingView_->hide();
            self->errorView_->showError(tr("Could not load the thread: %1").arg(error.description()));
            self->errorView_->show();
            self->errorView_->raise();
        });
}

void ThreadViewController::loadRecent() {
    const std::optional<QDateTime> time = status_.timestamp();
    if (!time) {
        buildThread({});
        return;
    }
    loadRecentPage(idAtTime(*time, laterWindowSeconds), {});
}

void ThreadViewController::loadRecentPage(const std::optional<QString>& maxId, std::vector<model::Status> collected) {
    QPointer<ThreadViewController> self(this);
    const model::User author = status_.user();
    timelineAccount_.clientOrUnavailable()->fetchUserTimeline(
        author.isNull() ? QString() : author.id(), threadPage(status_.id(), timelines::maxIdBelow(maxId)), std::nullopt,
        [self, collected](const api::JSON& json, const api::HTTPResponse&) mutable {
            if (!self)
                return;
            const std::vector<model::Status> page = model::Status::fromJsonArray(json, self->account_.id());
            if (page.empty()) {
                self->buildThread(collected);
                return;
            }
            const QString oldest = page.back().id();
            collected.insert(collected.end(), page.begin(), page.end());
            self->loadRecentPage(oldest, std::move(collected));
        },
        [self, collected](const api::RequestError& error) {
            if (!self)
                return;
            qCInfo(lcDetail) << "a later page of the thread failed:" << error.description();
            self->buildThread(collected);
        });
}

void ThreadViewController::buildThread(const std::vector<model::Status>& recent) {
    const std::vector<model::Status> replies = repliesThreadedFrom(status_.id(), recent);
    thread_.insert(thread_.end(), replies.begin(), replies.end());
    sortByTime(thread_);
    built_ = true;
    loadingView_->hide();
    table_->reloadData();
}

std::optional<model::Status> ThreadViewController::statusAt(kit::IndexPath path) const {
    // The header row opens the first tweet of the thread.
    const int row = path.section == 0 ? 0 : path.row;
    if (row < 0 || row >= int(thread_.size()))
        return std::nullopt;
    return thread_[size_t(row)];
}

int ThreadViewController::numberOfRows(const kit::TableView&, int section) const {
    return section == 0 ? 1 : int(thread_.size());
}

QString ThreadViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    if (path.section == 0)
        return headerIdentifier;
    return thread_[size_t(path.row)].id();
}

kit::TableViewCell* ThreadViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    if (path.section == 0) {
        auto* header = static_cast<ThreadHeaderViewCell*>(table.dequeueReusableCell(headerIdentifier));
        header->configure(status_.user(), thread_.front().timestamp(), int(thread_.size()));
        return header;
    }
    auto* cell = static_cast<status::StatusReplyTableViewCell*>(
        table.dequeueReusableCell(QString(status::StatusReplyTableViewCell::identifier)));
    cell->setDelegate(router_);
    cell->configure(thread_[size_t(path.row)]);
    cell->showThreadLines(path.row > 0, path.row + 1 < int(thread_.size()));
    return cell;
}

void ThreadViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    QPalette palette = table_->palette();
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    palette.setColor(QPalette::Base, theme.secondaryBackground());
    table_->setPalette(palette);
    table_->viewport()->setAutoFillBackground(true);
    table_->viewport()->setPalette(palette);
}

} // namespace nuvra::detail
