#pragma once

// The texts of the banners announced while a recorder lives: the errors by default, or the
// successes or another of model::Announcements with the key its text is under, in the order they
// were posted, on any thread.
#include "model/Announcements.h"
#include "platform/NotificationCenter.h"

#include <QMutex>
#include <QStringList>

namespace nuvra::testsupport {

class AnnouncedTexts {
public:
    explicit AnnouncedTexts(const QString& name = model::Announcements::kErrorNotification,
                            const QString& key = model::Announcements::kMessageKey)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              name, [this, key](const platform::Notification& n) {
                  const QMutexLocker lock(&mutex_);
                  texts_ << n.userInfo.value(key).toString();
              })) {}

    QStringList texts() const {
        const QMutexLocker lock(&mutex_);
        return texts_;
    }
    bool isEmpty() const { return texts().isEmpty(); }
    void clear() {
        const QMutexLocker lock(&mutex_);
        texts_.clear();
    }

private:
    mutable QMutex mutex_;
    QStringList texts_;
    platform::NotificationToken token_;
};

} // namespace nuvra::testsupport
