/*
 * Turns an activity's key-value map into a column window, and reads or opens search results in
 * such a window. Resolution comes first: it settles the account, then the column type, and gives
 * nothing as soon as the store, the account or a matching kind is missing. The content builder
 * runs only on a resolved target. The two search functions take the finished content widget and
 * cast it back to the column container, so they do nothing useful on other widgets.
 */
#include "layout/ColumnWindowScene.h"

#include "layout/DesktopColumnNavigationController.h"
#include "layout/DesktopColumns.h"
#include "timeline_screens/SearchResultView.h"
#include "model/AccountRows.h"
#include "model/Column.h"
#include "model/StoreAccess.h"
#include "platform/Settings.h"

namespace nuvra::layout {

using model::ColumnType;
using Kind = model::ColumnType::Kind;

namespace {

// These numbers come in from the activity, so reassigning one would make the same activity open
// another kind. A number without a case, such as 5, yields nothing, and the caller goes on to the
// list and search ids.
std::optional<ColumnType> plainKind(qint64 number) {
    switch (number) {
    case 0: return ColumnType::plain(Kind::hometimeline);
    case 1: return ColumnType::plain(Kind::mentions);
    case 2: return ColumnType::plain(Kind::messages);
    case 3: return ColumnType::plain(Kind::search);
    case 4: return ColumnType::plain(Kind::likes);
    case 7: return ColumnType::plain(Kind::profile);
    case 8: return ColumnType::plain(Kind::filters);
    case 9: return ColumnType::plain(Kind::bookmarks);
    default: return std::nullopt;
    }
}

// The type must match exactly: a number stored under the key counts as absent rather than being
// converted, and so does a missing key, whose QVariant is invalid. An empty string still counts as
// present.
std::optional<QString> stringOf(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Accepts the integer types and whole doubles, because a number may change type on its way into
// the map. Text such as "3" is not parsed.
std::optional<qint64> integerOf(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The round trip through qint64 drops the fraction: 3.0 comes back equal and gives 3,
        // while 3.5 comes back as 3.0 and gives nothing.
        if (number == double(qint64(number)))
            return qint64(number);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// An id that finds no account is treated like no id at all: both fall back to the current account.
// The result is a null account when that fails too, so the caller must test isNull.
model::Account resolveAccount(store::Realm& realm, const std::optional<QString>& id) {
    if (id) {
        if (model::Account account = model::Account::find(realm, *id))
            return account;
    }
    const std::optional<QString> current = platform::settings::currentAccount();
    if (current)
        return model::Account::find(realm, *current);
    return {};
}

} // namespace

std::optional<ColumnWindowTarget> resolveColumnWindow(const QVariantMap& userInfo) {
    const store::RealmRef realm = model::openStore();
    if (!realm)
        return std::nullopt;
    const model::Account account = resolveAccount(*realm, stringOf(userInfo, app::ActivityKeys::kAccountId));
    if (account.isNull())
        return std::nullopt;
    // The number has priority: a map with column_type 0 and a list_id opens the home timeline. An
    // unmapped number does not end the search, it only lets the ids below have their turn.
    if (const std::optional<qint64> number = integerOf(userInfo, app::ActivityKeys::kColumnType)) {
        if (const std::optional<ColumnType> type = plainKind(*number))
            return ColumnWindowTarget{account, *type};
    }
    // Records are looked up, never created: a window for a list that is gone shows nothing.
    if (const std::optional<QString> listId = stringOf(userInfo, app::ActivityKeys::kListId)) {
        // The record is per account, so a list id is matched only among the lists of the account
        // resolved above.
        if (const model::AccountLists record = model::AccountLists::find(*realm, account.id()); !record.isNull()) {
            for (const model::TwitterList& list : record.lists()) {
                if (list.id() == *listId)
                    return ColumnWindowTarget{account, ColumnType::ofList(list)};
            }
        }
    }
    if (const std::optional<QString> searchId = stringOf(userInfo, app::ActivityKeys::kSearchId)) {
        if (const model::AccountSavedSearches record = model::AccountSavedSearches::find(*realm, account.id());
            !record.isNull()) {
            for (const model::TwitterSavedSearch& search : record.searches()) {
                if (search.id() == *searchId)
                    return ColumnWindowTarget{account, ColumnType::ofSavedSearch(search)};
            }
        }
        // A search added as a column from its results lives in its column only, under a local id.
        for (const model::Column& column : account.columns()) {
            const model::TwitterSavedSearch search = column.twitterSavedSearch();
            // Columns that hold no saved search are passed over, and an empty requested id matches
            // none of them.
            if (!search.isNull() && !searchId->isEmpty() && search.id() == *searchId)
                return ColumnWindowTarget{account, ColumnType::ofSavedSearch(search)};
        }
    }
    return std::nullopt;
}

QWidget* makeColumnWindowContent(const app::UserActivity& activity) {
    const std::optional<ColumnWindowTarget> target = resolveColumnWindow(activity.userInfo);
    if (!target)
        return nullptr;
    // No stored column is handed over, even when the account has one of this kind.
    QWidget* content = makeDesktopColumn(target->account, false, target->type, std::nullopt);
    content->setWindowTitle(target->type.title());
    content->setMinimumSize(kColumnWindowSize);
    content->resize(kColumnWindowSize);
    return content;
}

// A null pointer or any other widget fails the cast and gives no query.
std::optional<QString> columnWindowSearchQuery(const QWidget* content) {
    const auto* container = qobject_cast<const DesktopColumnNavigationController*>(content);
    if (!container)
        return std::nullopt;
    // Kept in a local so that both reverse iterators come from the same list.
    const QList<QWidget*> screens = container->screens();
    // Walks from the last screen to the first and stops at the first results screen. With a root,
    // results for "a" and then a profile on the stack, the profile is skipped and "a" is returned.
    for (auto screen = screens.crbegin(); screen != screens.crend(); ++screen)
        if (const auto* results = dynamic_cast<const timeline_screens::SearchResultView*>(*screen))
            return results->query();
    return std::nullopt;
}

void showColumnWindowSearch(QWidget* content, const QString& query) {
    if (auto* container = qobject_cast<DesktopColumnNavigationController*>(content))
        container->showSearch(query);
}

} // namespace nuvra::layout
