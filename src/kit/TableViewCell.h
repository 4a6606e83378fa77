#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace nuvra::kit {

class RichTextView;

// A row widget of a TableView. The table hands cells out by reuse identifier and recycles them,
// so only visible rows have one; a cell shows whatever the data source configured last.
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit TableViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    const QString& reuseIdentifier() const { return reuseIdentifier_; }

    // Called when the table hands the cell out again, before the data source configures it.
    virtual void prepareForReuse() {}

    // Called in idle time for a configured cell just outside the viewport, so it shows later
    // without work: every part prepareNextPartForDisplay() has to prepare, at once.
    void prepareForDisplay();
    // Prepares one part of the cell for display and says whether it did anything; false once
    // nothing is left, so a table can spread a rich row's preparation over several idle turns.
    // By default the layout is activated, then each shown rich-text view laid out and painted
    // into its picture, a layout or a picture a part. A part left unprepared is done when the
    // cell paints: the cell looks the same either way.
    virtual bool prepareNextPartForDisplay();

    // The height the cell needs at a width (self-sizing rows). By default the layout's height for
    // the width, else the widget's heightForWidth, else its size hint.
    virtual int preferredHeight(int width) const;

    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    virtual void setSelected(bool selected);
    virtual void setHovered(bool hovered);

    // Painted under the content: background, then the hover or selection colour. Invalid colours
    // paint nothing.
    void setBackgroundColor(const QColor& color);
    void setHoverColor(const QColor& color);
    void setSelectionColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }
    // The colour the cell shows under its content: the background with the hover or selection
    // colour over it; invalid unless the background is set and opaque.
    QColor shownBackground() const;

    // A text view lying straight on the cell's background (no other widget or painting between):
    // it is told the shown background, and follows it through hover, selection and colour
    // changes, so its text picture is made opaque and copied rather than blended.
    void addTextOnBackground(RichTextView* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The shown background changed (colours, hover, selection): a cell whose parts paint an opaque
    // background of their own hands the colour (invalid: none known) on to them here.
    virtual void shownBackgroundChanged(const QColor& shown) { Q_UNUSED(shown) }

private:
    void backgroundChanged();

    QString reuseIdentifier_;
    QList<QPointer<RichTextView>> textsOnBackground_;
    bool selected_ = false;
    bool hovered_ = false;
    QColor backgroundColor_;
    QColor hoverColor_;
    QColor selectionColor_;
};

} // namespace nuvra::kit
