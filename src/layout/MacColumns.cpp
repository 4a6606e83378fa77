#include "layout/MacColumns.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nuvra::layout {

namespace {

// Stands in for the column container until the column screens are built.
class PendingMacColumn : public QWidget {
public:
    PendingMacColumn(const model::ColumnType& type, QWidget* parent = nullptr) : QWidget(parent), type_(type) {
        auto* layout = new QVBoxLayout(this);
        auto* title = new QLabel(type.title(), this);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        setAccessibleName(type.title());
    }
    model::ColumnType type_;
};

}  // namespace

QWidget* makeMacColumn(const model::Account&, bool, const model::ColumnType& type, const std::optional<model::Column>&) {
    return new PendingMacColumn(type);
}

std::optional<model::ColumnType> macColumnType(const QWidget* column) {
    if (const auto* pending = dynamic_cast<const PendingMacColumn*>(column))
        return pending->type_;
    return std::nullopt;
}

bool popMacColumnToRoot(QWidget*) {
    return false;
}

bool scrollMacColumnToLastUnread(QWidget*) {
    return false;
}

}  // namespace nuvra::layout
