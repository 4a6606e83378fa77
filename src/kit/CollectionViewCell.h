#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace nuvra::kit {

// A tile of a CollectionView, dequeued by reuse identifier and recycled as table cells are: only
// tiles in (or just beyond) the viewport have one.
class CollectionViewCell : public QWidget {
    Q_OBJECT
public:
    explicit CollectionViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    // Called when the view hands the cell out again, before the data source configures it.
    virtual void prepareForReuse() {}

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    // Drawn over the content while selected; invalid: nothing.
    void setSelectionColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString reuseIdentifier_;
    bool selected_ = false;
    QColor selectionColor_;
};

} // namespace nuvra::kit
