#pragma once

#include "layout/NavigationHost.h"
#include "model/Column.h"
#include "model/ColumnType.h"

#include <QFlags>
#include <optional>

class QWidget;

namespace nuvra::layout {

// Requests for the first appearance of a column's root screen.
enum class FloatingPresentationOption { focusSearchBar = 0x1, startNewConversation = 0x2 };
Q_DECLARE_FLAGS(FloatingPresentationOptions, FloatingPresentationOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FloatingPresentationOptions)

// The root screen of a column of that type, not yet pushed, with the host as its delegate and the
// host's docked flag handed on. column: the stored column when there is one (timelines keep their
// reading position and retweet switch in it).
QWidget* makeColumnViewController(NavigationHost& host, const model::ColumnType& columnType,
                                  const std::optional<model::Column>& column, const model::Account& account,
                                  FloatingPresentationOptions options = {});

} // namespace nuvra::layout
