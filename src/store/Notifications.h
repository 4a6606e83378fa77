#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace nuvra::store {

struct Observer;

// What an observed result set (or list) reports. The first delivery is Initial; each later one
// after a commit carries the rows deleted (indices in the old result), inserted (indices in the
// new result) and modified (old indices in `modifications`, the same rows' new indices in
// `modificationsNew`). A change to an object that a row links to (a status's author, its
// retweeted status) counts as a modification of that row.
struct CollectionChange {
    enum class Kind { Initial, Update, Error };
    Kind kind = Kind::Initial;
    // An Initial delivery of the result's first rows only (to an observation that asked for them
    // ahead): another Initial, of the whole result, follows.
    bool firstRowsOnly = false;
    QList<int> deletions;
    QList<int> insertions;
    QList<int> modifications;
    QList<int> modificationsNew;
    QString error;

    bool isEmpty() const { return deletions.isEmpty() && insertions.isEmpty() && modifications.isEmpty(); }
};

struct ObjectChange {
    enum class Kind { Change, Deleted, Error };
    Kind kind = Kind::Change;
    QStringList properties; // the changed properties (a link property when a linked object changed)
    QString error;
};

// Keeps an observation alive. Destroying or invalidating it ends the observation. Tokens can be
// passed to a commit to leave their observers out of that commit's notification.
class NotificationToken {
public:
    NotificationToken() = default;
    explicit NotificationToken(std::shared_ptr<Observer> observer);
    NotificationToken(NotificationToken&&) noexcept = default;
    NotificationToken& operator=(NotificationToken&& other) noexcept;
    NotificationToken(const NotificationToken&) = delete;
    NotificationToken& operator=(const NotificationToken&) = delete;
    ~NotificationToken();

    void invalidate();
    bool isValid() const;
    quint64 id() const;

private:
    std::shared_ptr<Observer> observer_;
};

using TokenList = QList<const NotificationToken*>;

} // namespace nuvra::store
