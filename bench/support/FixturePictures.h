#pragma once

#include "model/Status.h"
#include "support/LocalPictureServer.h"

#include <QJsonArray>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

// The fixture's pictures written into `folder`: eight avatars and six photos, by file name.
struct FixturePictureFiles {
    QStringList avatars, photos;
};
FixturePictureFiles writeFixturePictures(const QString& folder);

// Small pictures on a loopback server standing in for the avatars and media of fixture statuses,
// so a bench loads and decodes pictures the way the application does without leaving the machine.
// Main thread only; made on first use and kept for the program's life.
class FixturePictures {
public:
    static const FixturePictures& shared();

    // Points the status's avatars and media (with those of its retweeted and quoted statuses) at
    // the local pictures, taking them in turn from `counter`.
    void use(nuvra::model::Status status, int& counter) const;

private:
    FixturePictures();

    QTemporaryDir dir_;
    LocalPictureServer* server_ = nullptr; // owned by the application
    QStringList avatars_, photos_;
};

// `count` statuses of the fixture's tweets, taken in turn, with ids from `firstId` downwards (newest
// first), mapped for the account and pointed at the local pictures.
std::vector<nuvra::model::Status> fixtureStatusesWithIds(const QJsonArray& fixture, qint64 firstId, int count,
                                                         const QString& accountId);
