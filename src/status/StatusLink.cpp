#include "status/StatusLink.h"

#include "status/UrlText.h"

namespace nuvra::status {

namespace {
const QLatin1StringView kHashtagPrefix("hashtag://");
const QLatin1StringView kUserPrefix("user://");
} // namespace

std::optional<StatusLink> StatusLink::fromValue(const QString& value) {
    StatusLink link;
    link.value = value;
    if (value.startsWith(kHashtagPrefix, Qt::CaseInsensitive)) {
        link.kind = Kind::hashtag;
        link.tag = value.mid(kHashtagPrefix.size());
        if (const qsizetype slash = link.tag.indexOf(QLatin1Char('/')); slash >= 0)
            link.tag.truncate(slash);
        return link;
    }
    if (value.startsWith(kUserPrefix, Qt::CaseInsensitive)) {
        link.kind = Kind::user;
        const QString rest = value.mid(kUserPrefix.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        link.userId = slash < 0 ? rest : rest.left(slash);
        if (slash >= 0)
            link.screenName = rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
        return link;
    }
    auto url = urlFromText(value);
    if (!url)
        return std::nullopt;
    link.url = std::move(*url);
    return link;
}

bool StatusLink::isComplete() const {
    switch (kind) {
    case Kind::hashtag: return !tag.isEmpty();
    case Kind::user: return !userId.isEmpty() && !screenName.isEmpty();
    case Kind::web: return true;
    }
    return false;
}

} // namespace nuvra::status
