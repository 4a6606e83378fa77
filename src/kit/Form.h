#pragma once

#include "kit/FormRow.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

class QLabel;
class QVBoxLayout;

namespace nuvra::kit {

// A form: a scrolling column on the form background. A grouped form (a settings pane) holds
// sections top to bottom, each an optional header (upper case), its rows in one group with a
// separator line between them, and an optional footer; a sheet puts its rows straight into the
// column. Rows of a section keep their height (a cell's preferred height, else their size hint).
// The form hands its colours to every FormRow it holds. Keyboard focus moves through the rows in
// reading order. Main thread.
class Form : public QScrollArea {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // The column's margins and the space between what it holds; by default 20 at the sides, 8 above,
    // 24 below, and none between.
    void setColumnMargins(const QMargins& margins);
    void setColumnSpacing(int spacing);

    // A widget above everything else (a preview, a logo), at full width.
    void setHeaderWidget(QWidget* widget);
    // Adds a section and returns its index.
    int addSection(const QString& header, const QList<QWidget*>& rows, const QString& footer = QString());
    // Adds a row to a section's group, at its end.
    void addRow(int section, QWidget* row);
    void setSectionVisible(int section, bool visible);
    bool isSectionVisible(int section) const;
    int sectionCount() const { return int(sections_.size()); }
    QList<QWidget*> rows(int section) const;
    QString headerText(int section) const;

    // A row or a space straight in the column, at its end.
    void addColumnRow(QWidget* row);
    void addColumnSpacing(int points);

    QWidget* content() const { return content_; }

    void setColors(const FormColors& colors);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Section {
        QWidget* box;
        QLabel* header;
        QWidget* group;
        QVBoxLayout* groupLayout;
        QLabel* footer;
    };
    void fitRow(QWidget* row) const;
    int rowWidth() const;
    void colorSection(const Section& section) const;
    void colorRow(QWidget* row) const;

    QWidget* content_;
    QVBoxLayout* layout_;
    QPointer<QWidget> headerWidget_;
    QList<Section> sections_;
    QList<QPointer<QWidget>> columnRows_;
    FormColors colors_;
};

} // namespace nuvra::kit
