#pragma once

#include "settings_screens/SettingsNotifications.h"
#include "app/ColumnNotifications.h"
#include "model/Column.h"
#include "model/ColumnType.h"

#include <QLatin1StringView>
#include <QVariant>

namespace nuvra::layout {

// The account's column list changed: see app/ColumnNotifications.h.
using app::kColumnsUpdatedNotification;
// The window layout setting changed: the main window builds its layout again.
inline constexpr QLatin1StringView kMainLayoutChangeNotification = settings_screens::kMainLayoutChangeNotification;
// "columnSize" changed: the strip lays its columns out again.
inline constexpr QLatin1StringView kColumnSizeChangeNotification = settings_screens::kColumnSizeChangeNotification;
// "showTabLabels" changed.
inline constexpr QLatin1StringView kTabsAppearanceChangeNotification{"tabsAppearanceChange"};

// Opens a status where the window shows it: {"id": the status's id, "column": where it is, when
// known (see showTweetColumnNames)}.
inline constexpr QLatin1StringView kShowTweetNotification{"show-tweet"};
// Opens a user's profile: {"screen_name": …}.
inline constexpr QLatin1StringView kShowProfileNotification{"show-profile"};

// Whether the "column" of a "show-tweet" names this stored column: a ColumnType (a list's names
// its list) or the number its kind is stored under.
inline bool showTweetColumnNames(const QVariant& column, const model::Column& stored) {
    if (stored.isNull() || !stored.object().isValid())
        return false;
    if (column.metaType() == QMetaType::fromType<model::ColumnType>())
        return stored.columnType() == column.value<model::ColumnType>();
    bool isNumber = false;
    const qint64 typeId = column.toLongLong(&isNumber);
    return isNumber && stored.typeId() == typeId;
}

} // namespace nuvra::layout
