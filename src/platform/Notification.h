#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace nuvra::platform {

// One announcement: a name, the optional object that sent it, and its user info.
struct Notification {
    QString name;
    const QObject* object = nullptr;
    QVariantMap userInfo;
};

} // namespace nuvra::platform
