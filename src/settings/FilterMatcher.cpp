#include "settings/FilterMatcher.h"

#include "platform/LogCategories.h"
#include "store/ChangeMarks.h"
#include "store/Realm.h"

#include <QCache>
#include <QHash>
#include <mutex>

namespace nuvra::settings {

using nuvra::model::Status;

namespace {

// The status whose author, mentions and source count as the quote: the retweeted status's quote
// for a retweet, else the status's own.
bool authorIn(const Status& status, const QSet<QString>& users) {
    if (!status)
        return false;
    const auto author = status.user();
    return author && users.contains(author.id());
}

bool mentionsAny(const Status& status, const QSet<QString>& users) {
    if (!status)
        return false;
    for (const auto mention : status.userMentionEntities())
        if (users.contains(mention.id()))
            return true;
    return false;
}

bool sourceIn(const Status& status, const QSet<QString>& clients) {
    return status && clients.contains(status.source());
}

// Compiled keyword expressions by pattern. A matcher is built again with the same keywords after a
// change of another kind of filter, and compiling the expression costs more than matching a whole
// page. QRegularExpression copies share the compiled pattern and may match on any thread.
class CompiledPatterns {
public:
    static QRegularExpression get(const QString& pattern) {
        static CompiledPatterns shared;
        std::lock_guard lock(shared.mutex_);
        if (const QRegularExpression* cached = shared.cache_.object(pattern))
            return *cached;
        auto* expression = new QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
        if (expression->isValid())
            expression->optimize();
        const QRegularExpression result = *expression;
        shared.cache_.insert(pattern, expression, 1);
        return result;
    }

private:
    std::mutex mutex_;
    QCache<QString, QRegularExpression> cache_{16};
};

// The matchers built from the store, by account, with the state of the filters each was built
// from: a refresh filters every page it receives, while an account's filters rarely change. A
// matcher is kept only while no commit has changed a filter since; copies share its values.
class KeptMatchers {
public:
    static KeptMatchers& shared() {
        static KeptMatchers kept;
        return kept;
    }
    std::optional<FilterMatcher> find(const QString& accountId, const nuvra::store::ChangeMark& mark) {
        std::lock_guard lock(mutex_);
        const auto it = kept_.constFind(accountId);
        if (it == kept_.constEnd() || !(it->mark == mark))
            return std::nullopt;
        return it->matcher;
    }
    void keep(const QString& accountId, const nuvra::store::ChangeMark& mark, const FilterMatcher& matcher) {
        std::lock_guard lock(mutex_);
        kept_.insert(accountId, Kept{mark, matcher});
    }

private:
    struct Kept {
        nuvra::store::ChangeMark mark;
        FilterMatcher matcher;
    };
    std::mutex mutex_;
    QHash<QString, Kept> kept_;
};

template <class Filter, class Value>
QStringList valuesOf(const std::vector<Filter>& filters, Value value) {
    QStringList values;
    values.reserve(qsizetype(filters.size()));
    for (const Filter& filter : filters)
        values.append((filter.*value)());
    return values;
}

template <class Filter>
std::vector<Filter> storedFilters(const nuvra::store::Realm& realm, const QString& accountId) {
    std::vector<Filter> filters;
    const auto results =
        realm.objects(Filter::classRef()->name()).filter(QStringLiteral("accountId = %@"), {accountId});
    for (const auto& object : results)
        filters.emplace_back(object);
    return filters;
}

} // namespace

QString FilterMatcher::keywordPattern(const QStringList& keywords) {
    QStringList escaped;
    escaped.reserve(keywords.size());
    for (const QString& keyword : keywords)
        escaped.append(QRegularExpression::escape(keyword));
    return QStringLiteral("(?:") + escaped.join(QLatin1Char('|')) + QLatin1Char(')');
}

FilterMatcher::FilterMatcher(const QStringList& keywords, const QStringList& userIds, const QStringList& clients)
    : users_(userIds.cbegin(), userIds.cend()), clients_(clients.cbegin(), clients.cend()) {
    for (const QString& keyword : keywords)
        if (!keyword.isEmpty())
            keywords_.append(keyword);
    compileKeywords();
}

FilterMatcher::FilterMatcher(const std::vector<KeywordFilter>& keywords, const std::vector<UserFilter>& users,
                             const std::vector<ClientFilter>& clients)
    : FilterMatcher(valuesOf(keywords, &KeywordFilter::keyword), valuesOf(users, &UserFilter::userId),
                    valuesOf(clients, &ClientFilter::client)) {}

void FilterMatcher::compileKeywords() {
    if (keywords_.isEmpty())
        return;
    QRegularExpression expression = CompiledPatterns::get(keywordPattern(keywords_));
    if (!expression.isValid()) {
        patternError_ =
            QStringLiteral("%1 at offset %2").arg(expression.errorString()).arg(expression.patternErrorOffset());
        qCWarning(lcSettings) << "muted keywords could not be combined into one expression; matching them one by one:"
                              << patternError_;
        return;
    }
    expression_ = std::move(expression);
}

FilterMatcher FilterMatcher::matcher(const QString& accountId) {
    nuvra::store::StoreError error;
    const auto realm = nuvra::store::Realm::openDefault(&error);
    if (!realm) {
        qCWarning(lcSettings) << "mute filters unavailable, the store did not open:" << error.message;
        return FilterMatcher();
    }
    static const QList<nuvra::store::ClassRef> kClasses = filterClasses();
    const std::optional<nuvra::store::ChangeMark> mark = nuvra::store::changeMark(*realm, kClasses);
    if (mark)
        if (std::optional<FilterMatcher> kept = KeptMatchers::shared().find(accountId, *mark))
            return *std::move(kept);
    FilterMatcher built(storedFilters<KeywordFilter>(*realm, accountId), storedFilters<UserFilter>(*realm, accountId),
                        storedFilters<ClientFilter>(*realm, accountId));
    if (mark)
        KeptMatchers::shared().keep(accountId, *mark, built);
    return built;
}

bool FilterMatcher::matches(const Status& status) const {
    // The three checks of matchesKeyword, matchesUser and matchesClient, with each linked status
    // read once.
    if (!status)
        return false;
    const bool keywords = !keywords_.isEmpty();
    if (keywords && textsMatch(status))
        return true;
    const Status quoted = status.quotedStatus();
    if (keywords && quoted && textsMatch(quoted))
        return true;
    if (users_.isEmpty() && clients_.isEmpty())
        return false;
    const Status retweeted = status.retweetedStatus();
    const Status quote = retweeted ? retweeted.quotedStatus() : quoted;
    if (!users_.isEmpty() &&
        (authorIn(status, users_) || authorIn(retweeted, users_) || authorIn(quote, users_) ||
         mentionsAny(status, users_) || mentionsAny(retweeted, users_) || mentionsAny(quote, users_)))
        return true;
    return !clients_.isEmpty() &&
           (sourceIn(status, clients_) || sourceIn(retweeted, clients_) || sourceIn(quote, clients_));
}

bool FilterMatcher::textMatches(const QString& text) const {
    if (expression_)
        return expression_->match(text).hasMatch();
    for (const QString& keyword : keywords_)
        if (text.contains(keyword, Qt::CaseInsensitive))
            return true;
    return false;
}

bool FilterMatcher::textsMatch(const Status& status) const {
    const QString text = status.text();
    if (textMatches(text))
        return true;
    // The display text is often the text itself; searching it again cannot find anything new.
    const QString displayText = status.displayText();
    return displayText != text && textMatches(displayText);
}

bool FilterMatcher::matchesKeyword(const Status& status) const {
    if (keywords_.isEmpty() || !status)
        return false;
    if (textsMatch(status))
        return true;
    const Status quoted = status.quotedStatus();
    return quoted && textsMatch(quoted);
}

bool FilterMatcher::matchesUser(const Status& status) const {
    if (users_.isEmpty() || !status)
        return false;
    const Status retweeted = status.retweetedStatus();
    const Status quote = status.shownStatus().quotedStatus();
    return authorIn(status, users_) || authorIn(retweeted, users_) || authorIn(quote, users_) ||
           mentionsAny(status, users_) || mentionsAny(retweeted, users_) || mentionsAny(quote, users_);
}

bool FilterMatcher::matchesClient(const Status& status) const {
    if (clients_.isEmpty() || !status)
        return false;
    const Status retweeted = status.retweetedStatus();
    return sourceIn(status, clients_) || sourceIn(retweeted, clients_) ||
           sourceIn(status.shownStatus().quotedStatus(), clients_);
}

} // namespace nuvra::settings
