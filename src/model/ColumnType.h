#pragma once

#include "model/TwitterList.h"

#include <QString>
#include <variant>

namespace nuvra::model {

// Which timeline a media column draws its pictures from.
class MediaTimeline {
public:
    enum class Kind { list, savedSearch, timeline };

    static MediaTimeline ofList(const TwitterList& list);
    static MediaTimeline ofSavedSearch(const TwitterSavedSearch& search);
    static MediaTimeline homeTimeline();

    Kind kind() const { return kind_; }
    const TwitterList& list() const { return list_; }
    const TwitterSavedSearch& savedSearch() const { return savedSearch_; }

    // Lists by id; saved searches by query, else by equal non-empty ids.
    friend bool operator==(const MediaTimeline& a, const MediaTimeline& b);

private:
    Kind kind_ = Kind::timeline;
    TwitterList list_;
    TwitterSavedSearch savedSearch_;
};

size_t qHash(const MediaTimeline& timeline, size_t seed = 0);

// What a column shows. List and saved-search kinds refer to store objects (not copies), so their
// titles follow the objects' current names.
class ColumnType {
public:
    enum class Kind {
        list,
        savedSearch,
        mediaTimeline,
        hometimeline,
        mentions,
        messages,
        search,
        likes,
        profile,
        filters,
        bookmarks
    };

    ColumnType() = default;
    // A kind without payload (hometimeline, mentions, messages, search, likes, profile, filters,
    // bookmarks).
    static ColumnType plain(Kind kind);
    static ColumnType ofList(const TwitterList& list);
    static ColumnType ofSavedSearch(const TwitterSavedSearch& search);
    static ColumnType ofMediaTimeline(const MediaTimeline& timeline);

    Kind kind() const { return kind_; }
    const TwitterList& list() const { return list_; }
    const TwitterSavedSearch& savedSearch() const { return savedSearch_; }
    const MediaTimeline& mediaTimeline() const { return mediaTimeline_; }

    // The number a column of this kind is stored under (0 to 12).
    qint64 typeId() const;
    QString title() const;

    struct Icon {
        QString name;
        bool systemSymbol = false; // a named system symbol; else an image of the application
        bool regularWeight = true; // requested with a regular-weight symbol configuration
    };
    Icon icon() const;

    friend bool operator==(const ColumnType& a, const ColumnType& b);

private:
    Kind kind_ = Kind::hometimeline;
    TwitterList list_;
    TwitterSavedSearch savedSearch_;
    MediaTimeline mediaTimeline_;
};

// The kind number, then for a list its id; saved searches only feed their kind number, as two of
// them are equal by query or by id.
size_t qHash(const ColumnType& type, size_t seed = 0);

} // namespace nuvra::model
