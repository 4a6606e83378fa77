#pragma once

#include "model/ColumnType.h"
#include "model/TwitterList.h"

#include <QWidget>

namespace nuvra::layout {

// How a sidebar reports what the user asked for. The window layout that owns the sidebar decides
// what happens: the column strip reveals, opens or adds columns; the compact window swaps its one
// content column and ignores add requests. Each call names the calling sidebar first. Main thread.
class SidebarViewControllerDelegate {
public:
    virtual ~SidebarViewControllerDelegate() = default;
    virtual void didTapCompose(QWidget* sidebar) = 0;
    virtual void didSelectColumnType(QWidget* sidebar, const model::ColumnType& type) = 0;
    virtual void didSelectList(QWidget* sidebar, const model::TwitterList& list) = 0;
    virtual void didSelectSavedSearch(QWidget* sidebar, const model::TwitterSavedSearch& search) = 0;
    virtual void didAddColumnType(QWidget* sidebar, const model::ColumnType& type) = 0;
    virtual void didAddList(QWidget* sidebar, const model::TwitterList& list) = 0;
    virtual void didAddSavedSearch(QWidget* sidebar, const model::TwitterSavedSearch& search) = 0;
};

} // namespace nuvra::layout
