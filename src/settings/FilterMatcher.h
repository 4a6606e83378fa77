#pragma once

#include "model/Status.h"
#include "settings/MuteFilters.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace nuvra::settings {

// The mute filters of one account compiled for one use: it tells whether a status matches any of
// them. Keywords are matched literally, case-insensitively (Unicode case folding), anywhere in a
// text; all of them are searched at once. Holds only strings and a compiled expression, which
// copies share: it may be built, copied and used on any thread.
class FilterMatcher {
public:
    FilterMatcher() = default;
    // The filters' values in store order; empty keywords are dropped.
    FilterMatcher(const QStringList& keywords, const QStringList& userIds, const QStringList& clients);
    FilterMatcher(const std::vector<KeywordFilter>& keywords, const std::vector<UserFilter>& users,
                  const std::vector<ClientFilter>& clients);

    // The matcher of an account's stored filters, as the calling thread's handle on the default
    // store reads them. Built once and kept for the calls that follow, until a commit changes a
    // filter: the next call after it reads them again. A store that cannot be opened gives a
    // matcher without filters (and a log line).
    static FilterMatcher matcher(const QString& accountId);

    // Keyword, then user, then client; the first that matches decides.
    bool matches(const nuvra::model::Status& status) const;
    // A keyword in the status's text or display text, else in its quoted status's text or display
    // text. The retweeted status is not searched.
    bool matchesKeyword(const nuvra::model::Status& status) const;
    // The author, the retweeted status's author or the quoted status's author (the retweeted
    // status's quote for a retweet), else a mention in the status, the retweeted status or that
    // quoted status, is a muted user.
    bool matchesUser(const nuvra::model::Status& status) const;
    // The source of the status, of its retweeted status or of that quoted status is muted.
    bool matchesClient(const nuvra::model::Status& status) const;

    bool hasKeywords() const { return !keywords_.isEmpty(); }
    // Why the combined keyword expression did not compile (empty when it did, or when there are no
    // keywords). Keywords are then matched one by one, more slowly but with the same result.
    const QString& keywordPatternError() const { return patternError_; }

    // The combined expression of literal keywords.
    static QString keywordPattern(const QStringList& keywords);

private:
    bool textMatches(const QString& text) const;
    bool textsMatch(const nuvra::model::Status& status) const;
    void compileKeywords();

    QStringList keywords_;
    std::optional<QRegularExpression> expression_;
    QString patternError_;
    QSet<QString> users_;
    QSet<QString> clients_;
};

} // namespace nuvra::settings
