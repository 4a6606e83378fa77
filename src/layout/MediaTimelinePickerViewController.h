#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "model/ColumnType.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace nuvra::layout {

// Asks which timeline a new media column shows: the home timeline, one of the account's lists or
// one of its saved searches. A choice calls didConfigure and closes; Cancel closes. It writes
// nothing itself.
class MediaTimelinePickerViewController : public QDialog, public app::ResponderTheme {
    Q_OBJECT
public:
    MediaTimelinePickerViewController(const model::Account& account,
                                      std::function<void(const model::ColumnType&)> didConfigure,
                                      QWidget* parent = nullptr);

    // The choices in order: the home timeline, the lists, the saved searches.
    QList<QPushButton*> choices() const { return choices_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    void choose(const model::ColumnType& type);

    std::function<void(const model::ColumnType&)> didConfigure_;
    QList<QPushButton*> choices_;
    QPushButton* cancelButton_;
};

} // namespace nuvra::layout
