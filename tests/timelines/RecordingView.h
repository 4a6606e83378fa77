/*
 * Writes the calls a data source makes into one ordered list of texts, which a test then compares
 * or counts. For row changes the list holds only the word update; the index lists of the latest
 * one sit beside it and are overwritten by the next.
 */
#pragma once

#include "timelines/TimelineListView.h"
#include "timelines/UserListController.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace timelinestest {

// A view that writes down what its data source asked of it.
class RecordingView final : public nuvra::timelines::TimelineListView, public nuvra::timelines::UserListDisplay {
public:
    void reload(bool initial) override {
        calls.append(initial ? QStringLiteral("reload(initial)") : QStringLiteral("reload"));
    }
    void update(const QList<int>& deletions, const QList<int>& insertions, const QList<int>& modifications) override {
        calls.append(QStringLiteral("update"));
        lastDeletions = deletions;
        lastInsertions = insertions;
        lastModifications = modifications;
    }
    void reloadAnimated() override { calls.append(QStringLiteral("reloadAnimated")); }
    void endRefreshing() override { calls.append(QStringLiteral("endRefreshing")); }
    void scrollToRow(int row) override { calls.append(QStringLiteral("scrollToRow(%1)").arg(row)); }
    bool scrollToLastUnread() override { return false; }
    // Logs the same text as reload(false), so countOf("reload") adds both together, while
    // reload(initial) is a text of its own.
    void reload() override { calls.append(QStringLiteral("reload")); }

    int countOf(const QString& call) const { return int(calls.count(call)); }

    QStringList calls;
    QList<int> lastDeletions;
    QList<int> lastInsertions;
    QList<int> lastModifications;
};

} // namespace timelinestest
