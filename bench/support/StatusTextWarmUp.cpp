#include "support/StatusTextWarmUp.h"

#include "kit/RichTextView.h"
#include "kit/TextMetricsCache.h"
#include "status/StatusTableViewCell.h"
#include "status/StatusText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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

void warmUpTextWorkers(const std::vector<nuvra::model::Status>& statuses) {
    constexpr int kWidthNoScreenUses = 211;
    const nuvra::status::StatusTableViewCell cell;
    QList<nuvra::kit::AttributedText> texts;
    for (const nuvra::model::Status& status : statuses) {
        const nuvra::model::Status shown = status.shownStatus();
        texts.append(nuvra::status::attributedStatusText(shown.displayText(), shown.hashtagEntities(),
                                                         shown.userMentionEntities(), shown.urlEntities(),
                                                         cell.textAttributes()));
    }
    bool done = false;
    nuvra::kit::TextMetricsCache::shared().prepare(texts, {cell.text()->linkColor(), 0}, kWidthNoScreenUses,
                                                   [&] { done = true; });
    for (const QDeadlineTimer deadline(10000); !done && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
