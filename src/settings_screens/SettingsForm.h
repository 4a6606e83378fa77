#pragma once

#include "app/ResponderTheme.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

class QLabel;
class QVBoxLayout;

namespace nuvra::settings_screens {

// The grouped list every settings pane is laid out in: sections top to bottom, each an optional
// header (upper case), its rows in one group on the main background, and an optional footer, on
// the secondary background. Rows keep their height (a cell's preferred height, else their size
// hint) and the whole list scrolls. Keyboard focus moves through the rows in reading order.
class SettingsForm : public QScrollArea, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // A widget above the first section (a preview, a logo), at full width.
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

    QWidget* content() const { return content_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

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

    QWidget* content_;
    QVBoxLayout* layout_;
    QPointer<QWidget> headerWidget_;
    QList<Section> sections_;
    QColor separator_;
    QColor secondaryText_;
};

} // namespace nuvra::settings_screens
