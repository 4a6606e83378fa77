#pragma once

#include "model/ColumnType.h"
#include "model/ModelObject.h"
#include "store/Schema.h"

namespace nuvra::model {

// One column of an account's window, with its reading position and retweet switch. Owned by the
// account's ordered column list; its list or saved search is the column's own copy.
class Column : public ModelObject {
public:
    struct Prop {
        enum : int { typeId, twitterList, twitterSavedSearch, lastReadId, scrollId, scrollOffset, showRetweets };
    };
    static store::ClassRef classRef();

    Column() = default;
    explicit Column(store::Object object) : ModelObject(std::move(object)) {}
    static Column make();
    // A new unmanaged column of that kind with its list or saved search linked (a detached copy
    // when the given one is stored, since the column owns it).
    static Column make(const ColumnType& type);

    qint64 typeId() const { return integer(Prop::typeId); }
    TwitterList twitterList() const { return TwitterList(object_.link(Prop::twitterList)); }
    TwitterSavedSearch twitterSavedSearch() const { return TwitterSavedSearch(object_.link(Prop::twitterSavedSearch)); }
    std::optional<QString> lastReadId() const { return optionalText(Prop::lastReadId); }
    std::optional<QString> scrollId() const { return optionalText(Prop::scrollId); }
    double scrollOffset() const { return real(Prop::scrollOffset); }
    bool showRetweets() const { return flag(Prop::showRetweets); }

    // Absent for a type number outside 0 to 12, or a list or saved-search kind whose link is
    // empty (its list was deleted, say): the users of columns leave such a column out.
    std::optional<ColumnType> columnType() const;

    void setTypeId(qint64 value) { setInteger(Prop::typeId, value); }
    void setTwitterList(const TwitterList& value) { object_.setLink(Prop::twitterList, value.object()); }
    void setTwitterSavedSearch(const TwitterSavedSearch& value) {
        object_.setLink(Prop::twitterSavedSearch, value.object());
    }
    void setLastReadId(const std::optional<QString>& value) { setOptionalText(Prop::lastReadId, value); }
    void setScrollId(const std::optional<QString>& value) { setOptionalText(Prop::scrollId, value); }
    void setScrollOffset(double value) { setReal(Prop::scrollOffset, value); }
    void setShowRetweets(bool value) { setFlag(Prop::showRetweets, value); }
};

} // namespace nuvra::model
