#pragma once

#include "layout/DesktopWindowLayout.h"
#include "model/ColumnType.h"

#include <QHash>
#include <QPointer>

namespace nuvra::layout {

// The compact layout of the main window: the sidebar and one content column beside it, which the
// sidebar's selections switch. Each kind's container is made on first use and kept, so coming back
// to a kind finds its screens as they were. Columns cannot be added here.
class CompactDesktopViewController : public DesktopWindowLayout {
    Q_OBJECT
public:
    explicit CompactDesktopViewController(const model::Account& account, QWidget* parent = nullptr);

    QWidget* contentViewController() const { return contentViewController_; }
    std::optional<model::ColumnType> contentColumnType() const { return contentType_; }
    int cachedColumnCount() const { return int(contentCache_.size()); }

    // Shows the kind in the content area: the shown kind goes back to its root screen (or to its
    // last unread status when already there); a kind seen before comes back as it was.
    void showColumn(const model::ColumnType& type);

    void didSelectColumnType(QWidget* sidebar, const model::ColumnType& type) override;
    void didSelectList(QWidget* sidebar, const model::TwitterList& list) override;
    void didSelectSavedSearch(QWidget* sidebar, const model::TwitterSavedSearch& search) override;
    void didAddColumnType(QWidget*, const model::ColumnType&) override {}
    void didAddList(QWidget*, const model::TwitterList&) override {}
    void didAddSavedSearch(QWidget*, const model::TwitterSavedSearch&) override {}

protected:
    void layoutContent(const QRect& area) override;

private:
    void showContent(QWidget* controller, const model::ColumnType& type);

    QPointer<QWidget> contentViewController_;
    std::optional<model::ColumnType> contentType_;
    // Every container made so far, by kind; never emptied while the window lives.
    QHash<model::ColumnType, QPointer<QWidget>> contentCache_;
};

} // namespace nuvra::layout
