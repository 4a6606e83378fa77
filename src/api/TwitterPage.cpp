/*
 * Writes a timeline window into request parameters, overwriting count and dropping a since_id or
 * max_id left by an earlier page, so one map can serve several requests.
 */
#include "api/TwitterPage.h"

namespace nuvra::api {

void TwitterPage::addParameters(const std::optional<TwitterPage>& page, QVariantMap& parameters) {
    if (!page)
        return;
    parameters.insert(QStringLiteral("count"), page->count);
    if (page->sinceId)
        parameters.insert(QStringLiteral("since_id"), *page->sinceId);
    else
        parameters.remove(QStringLiteral("since_id"));
    if (page->maxId)
        parameters.insert(QStringLiteral("max_id"), *page->maxId);
    else
        parameters.remove(QStringLiteral("max_id"));
}

} // namespace nuvra::api
