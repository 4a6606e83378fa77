#include "support/StatusTextWarmUp.h"

#include "status/StatusTableViewCell.h"

#include <QImage>

void warmUpStatusText(const std::vector<nuvra::model::Status>& statuses, int width) {
    nuvra::status::StatusTableViewCell cell;
    QImage canvas(width, 800, QImage::Format_ARGB32_Premultiplied);
    for (const nuvra::model::Status& status : statuses) {
        cell.configure(status);
        cell.resize(width, cell.preferredHeight(width));
        cell.render(&canvas);
    }
}
