#pragma once

// The texts of the banners announced while a recorder lives: the errors by default, or the
// successes (model::Announcements), in the order they were posted, on any thread.
#include "model/Announcements.h"
#include "platform/NotificationCenter.h"

#include <QMutex>
#include <QStringList>

namespace testsupport {

class AnnouncedTexts {
public:
    explicit AnnouncedTexts(const QString& name = nuvra::model::Announcements::kErrorNotification)
        : token_(nuvra::platform::NotificationCenter::defaultCenter().addObserver(
              name, [this](const nuvra::platform::Notification& n) {
                  const QMutexLocker lock(&mutex_);
                  texts_ << n.userInfo.value(nuvra::model::Announcements::kMessageKey).toString();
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
    nuvra::platform::NotificationToken token_;
};

} // namespace testsupport
