#include "support/StoredHomeTimeline.h"

#include "api/JSON.h"
#include "model/Column.h"
#include "model/ColumnType.h"
#include "model/Status.h"
#include "model/Timelines.h"
#include "support/HomeTimelineFixture.h"

#include <limits>

using namespace nuvra::api;

using namespace nuvra;

namespace {

void usePictures(model::Status status, const std::function<QString(int)>& pictureUrl, int& counter) {
    if (status.isNull())
        return;
    if (!status.user().isNull())
        status.user().setProfileImageUrl(pictureUrl(counter++));
    const auto media = status.mediaEntities();
    for (qsizetype i = 0; i < media.count(); ++i) {
        auto entity = media.at(i);
        entity.setMediaUrl(pictureUrl(counter++));
    }
    usePictures(status.retweetedStatus(), pictureUrl, counter);
    usePictures(status.quotedStatus(), pictureUrl, counter);
}

} // namespace

model::Account storeSignedInAccount(store::Realm& realm, const QString& accountId, int statusCount,
                                    const std::function<QString(int)>& pictureUrl) {
    static const QByteArray kPage = homeTimelineFixture(200);
    const auto mapPage = [&] { return model::Status::fromJsonArray(JSON::fromData(kPage), accountId); };

    model::Account account = model::Account::make();
    account.setId(accountId);
    account.setName(QStringLiteral("Bench Reader"));
    account.setScreenName(QStringLiteral("benchreader"));
    account.setAccessToken(QStringLiteral("bench-token"));
    account.setAccessTokenSecret(QStringLiteral("bench-token-secret"));
    store::List columns = account.object().list(model::Account::Prop::columns);
    for (const model::ColumnType::Kind kind : {model::ColumnType::Kind::hometimeline, model::ColumnType::Kind::mentions,
                                               model::ColumnType::Kind::messages, model::ColumnType::Kind::likes})
        columns.append(model::Column::make(model::ColumnType::plain(kind)).object());
    realm.safeWrite([&] {
        realm.add(account.object(), store::UpdatePolicy::Modified);
        realm.add(model::HomeTimeline::make(accountId).object(), store::UpdatePolicy::Modified);
        realm.add(model::MentionTimeline::make(accountId).object(), store::UpdatePolicy::Modified);
        realm.add(model::LikesTimeline::make(accountId).object(), store::UpdatePolicy::Modified);
    });

    qint64 nextId = std::numeric_limits<qint64>::max();
    for (const model::Status& s : mapPage())
        nextId = std::min(nextId, s.idValue());
    int pictures = 0;
    for (int written = 0; written < statusCount; written += 200) {
        std::vector<store::Object> objects;
        for (model::Status& s : mapPage()) {
            if (written + int(objects.size()) == statusCount)
                break;
            s.setId(QString::number(--nextId));
            if (pictureUrl)
                usePictures(s, pictureUrl, pictures);
            objects.push_back(s.object());
        }
        realm.safeWrite([&] {
            model::HomeTimeline home = model::HomeTimeline::find(realm, accountId);
            store::List statuses = home.statuses().list();
            statuses.append(objects);
            home.setLastUpdate(QDateTime::currentDateTimeUtc());
        });
    }
    return model::Account::find(realm, accountId);
}
