#include "model/EntityPlacement.h"

#include <algorithm>
#include <numeric>

namespace nuvra::model {

namespace {

// Indices of the entities sorted by the service's start, ties kept in input order.
std::vector<qsizetype> orderByStart(const std::vector<PlacedEntity>& entities) {
    std::vector<qsizetype> order(entities.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return entities[a].start < entities[b].start; });
    return order;
}

void place(PlacedEntity& entity, qsizetype at) {
    entity.start = at;
    entity.end = at + entity.key.size();
    entity.isDisplayEntity = true;
}

}  // namespace

void placeStatusEntities(QString& displayText, std::vector<PlacedEntity>& entities,
                         const QStringList& mediaUrls) {
    const std::vector<qsizetype> order = orderByStart(entities);
    for (qsizetype i : order) {
        const PlacedEntity& entity = entities[i];
        if (entity.kind == PlacedEntity::Kind::url && !entity.url.isEmpty() && entity.url != entity.key)
            displayText.replace(entity.url, entity.key, Qt::CaseSensitive);
    }
    for (const QString& mediaUrl : mediaUrls) {
        if (!mediaUrl.isEmpty())
            displayText.remove(mediaUrl, Qt::CaseSensitive);
    }
    qsizetype bound = displayText.size();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        PlacedEntity& entity = entities[*it];
        const qsizetype length = entity.key.size();
        if (length == 0 || length > bound)
            continue;
        const qsizetype found =
            QStringView(displayText).first(bound).lastIndexOf(entity.key, bound - length, Qt::CaseInsensitive);
        if (found < 0)
            continue;
        place(entity, found);
        bound = found;
    }
}

void placeMessageEntities(QString& text, std::vector<PlacedEntity>& entities, QStringView mediaLinkHost) {
    const std::vector<qsizetype> order = orderByStart(entities);
    qsizetype position = 0;
    for (qsizetype i : order) {
        PlacedEntity& entity = entities[i];
        if (entity.kind == PlacedEntity::Kind::url && !entity.url.isEmpty()) {
            if (!mediaLinkHost.isEmpty() && entity.key.startsWith(mediaLinkHost))
                text.remove(entity.url, Qt::CaseSensitive);
            else if (entity.url != entity.key)
                text.replace(entity.url, entity.key, Qt::CaseSensitive);
        }
        // A replacement before the position may have shortened the text past it.
        position = qMin(position, text.size());
        if (entity.key.isEmpty())
            continue;
        const qsizetype found = text.indexOf(entity.key, position, Qt::CaseInsensitive);
        if (found < 0)
            continue;
        place(entity, found);
        position = found + entity.key.size();
    }
}

}  // namespace nuvra::model
