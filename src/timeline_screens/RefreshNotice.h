#pragma once

#include "timelines/RefreshHealth.h"

#include <QLabel>

#include <optional>

namespace nuvra::timeline_screens {

// The quiet line at the top of a column whose refreshes fail: since when it has not been updated
// and what the latest refresh said. Hidden while the refreshes are answered.
class RefreshNotice : public QLabel {
    Q_OBJECT
public:
    explicit RefreshNotice(QWidget* parent = nullptr);

    void showTrouble(const std::optional<timelines::RefreshHealth::Trouble>& trouble);

    // "Not updated since 18:02. The service failed."; the day too when it was not today.
    static QString wording(const timelines::RefreshHealth::Trouble& trouble, const QDateTime& now);

    void setColors(const QColor& text, const QColor& background);
};

} // namespace nuvra::timeline_screens
