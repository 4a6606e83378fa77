#pragma once

#include "kit/FileDownload.h"
#include "model/MediaEntity.h"

#include <QString>
#include <QUrl>
#include <memory>

namespace nuvra::status {

// How much of a video the app takes, by kind, and what it leaves free on the disk: a player and a
// download alike stop at these.
struct VideoBounds {
    qint64 videoBytes = 512LL * 1024 * 1024;
    qint64 gifBytes = 64LL * 1024 * 1024;
    qint64 diskMarginBytes = 256LL * 1024 * 1024;
};
// The bounds in force (a test narrows them). Main thread only.
VideoBounds& videoBounds();
kit::FileDownload::Limits videoLimits(bool animatedGif);

// The folder of the files the players play from (under the application's cache folder).
QString playbackFolder();

// A player is never handed a network address: its library would follow redirects and buffer on its
// own terms. The app fetches the rendition itself, held to the address policy on every hop and to
// the bounds, into a file of its own in playbackFolder(), and the player plays that file. The file
// goes with the returned download, which is not started yet. Main thread only.
std::unique_ptr<kit::FileDownload> fetchForPlaying(const QUrl& url, bool animatedGif, QObject* parent = nullptr);

} // namespace nuvra::status
