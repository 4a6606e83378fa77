#pragma once

#include <QString>
#include <QWidget>

namespace nuvra::kit {

// A section header or footer of a TableView that the table recycles as it does cells: registered
// by reuse identifier (TableView::registerHeaderFooterView), handed out by
// TableView::dequeueReusableHeaderFooterView, and put back in the pool when its band leaves the
// viewport, so scrolling through many sections makes only as many views as are in sight at once.
class TableViewHeaderFooterView : public QWidget {
    Q_OBJECT
public:
    explicit TableViewHeaderFooterView(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr)
        : QWidget(parent), reuseIdentifier_(reuseIdentifier) {}

    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    // Called when the table hands the view out again, before the delegate configures it.
    virtual void prepareForReuse() {}

private:
    QString reuseIdentifier_;
};

} // namespace nuvra::kit
