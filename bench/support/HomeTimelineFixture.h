#pragma once

#include <QByteArray>

// A home-timeline reply of the service's API v1.1 (tweet_mode=extended) as raw JSON bytes: an array
// of `statusCount` tweet objects with full_text, display_text_range, entities, extended_entities
// (photos, videos and GIFs with their variants), retweeted and quoted statuses, and users with
// their entities. Deterministic: the same count always gives the same bytes. 200 statuses come to
// about 1 MB.
QByteArray homeTimelineFixture(int statusCount = 200);
