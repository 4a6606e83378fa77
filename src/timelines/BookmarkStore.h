#pragma once

#include "model/Bookmark.h"
#include "model/Status.h"
#include "store/StoreError.h"
#include "timelines/PageFetch.h"

#include <QUrl>

#include <functional>

namespace nuvra::timelines {

// The user's read-later list: bookmarks of tweets (a private detached copy of the status) and of
// links, kept per account in the local store only. Every operation here runs on the main thread,
// each in its own write.
namespace bookmarks {

// Bookmarks the status (its detached copy) and announces "Bookmarked" in the banner.
store::MaybeError addStatus(const QString& accountId, const model::Status& status);
// Bookmarks the link's absolute address and announces "Bookmarked" in the banner.
store::MaybeError addLink(const QString& accountId, const QUrl& url);

// Deletes the bookmark with its link and its status copy (with everything the copy owns).
store::MaybeError deleteBookmark(const model::Bookmark& bookmark);
// The same for every bookmark of the account, those without status or link included.
store::MaybeError deleteAllBookmarks(const QString& accountId);

// A running fetch of a link's page; cancelled, it records nothing for the link.
using PageFetch = timelines::PageFetch;

// Fetches the page of a new link (neither loaded nor failed) with one plain GET (http and https
// only, 60-second time-out, at most maxPageBytes read) and takes its title: on success sets title,
// the domain (when empty) and loaded; otherwise marks the link failed. A link deleted meanwhile is
// left alone. The completion runs on the main thread when the fetch has ended in any way but a
// cancellation.
PageFetch fetchPageDetails(const model::BookmarkUrl& bookmarkUrl, std::function<void()> completion);

} // namespace bookmarks

} // namespace nuvra::timelines
