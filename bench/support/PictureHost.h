#pragma once

#include "support/LocalPictureServer.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

// The fixture's avatars and photos served over loopback HTTP from a thread of its own, so the main
// thread does only what the application does with a picture: load it through the image loader and
// decode it.
class PictureHost {
public:
    PictureHost();
    ~PictureHost();
    PictureHost(const PictureHost&) = delete;
    PictureHost& operator=(const PictureHost&) = delete;

    // Every third picture is a photo; the rest are avatars.
    QString url(int n) const;

private:
    QTemporaryDir dir_;
    QThread thread_;
    QObject context_; // lives on thread_
    LocalPictureServer* server_ = nullptr;
};
