#pragma once

#include "layout/SidebarBase.h"
#include "layout/SidebarItem.h"
#include "model/AccountRows.h"
#include "store/Notifications.h"

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace nuvra::layout {

class AccountView;
class SidebarAddCell;

// The wide sidebar: the account header (a click opens the account chooser), every kind that can be
// a column in sections (main kinds; profile and filters; the lists; search and the saved searches)
// and the compose button. Selecting a row asks the delegate to show that kind; where columns can be
// added, a row not yet shown as a column offers an add button on hover. It follows the account,
// its lists and its saved searches in the store and rebuilds its rows on every change.
class ExtendedSidebarViewController : public SidebarBase {
    Q_OBJECT
public:
    ExtendedSidebarViewController(const model::Account& account, bool canAddColumns, QWidget* parent = nullptr);
    ~ExtendedSidebarViewController() override;

    bool canAddColumns() const { return canAddColumns_; }
    AccountView* accountView() const { return accountView_; }
    // The rows as last applied, and their widgets in the same order (headers of sections are rows).
    const std::vector<SidebarSection>& sections() const { return sections_; }
    std::vector<SidebarAddCell*> cells() const { return cells_; }
    // The cell whose label reads `label` (the first), or nullptr.
    SidebarAddCell* cell(const QString& label) const;

    bool hasColumn(const model::ColumnType& type) const;
    // Rebuilds every row from the store; the rows change on the next turn of the main loop.
    void updateSnapshot();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeFirstRows();
    // The rows the store holds now; none without a stored account.
    std::optional<std::vector<SidebarSection>> snapshot() const;
    void apply(std::vector<SidebarSection> sections);
    void select(const SidebarItem& item);
    void add(const SidebarItem& item);
    void showAccountSelector();

    bool canAddColumns_;
    model::ModelList<model::TwitterList> lists_;
    model::ModelList<model::TwitterSavedSearch> savedSearches_;
    AccountView* accountView_;
    QScrollArea* collectionView_;
    QWidget* rowsView_;
    QVBoxLayout* rowsLayout_;
    std::vector<SidebarSection> sections_;
    std::vector<SidebarAddCell*> cells_;
    std::vector<store::NotificationToken> tokens_;
    bool firstRowsAsked_ = false;
};

} // namespace nuvra::layout
