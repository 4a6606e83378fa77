#pragma once

#include "model/Status.h"
#include "model/User.h"

#include <QColor>
#include <QPushButton>

namespace nuvra::compose_screens {

// The composer's "Replying to @author and …" line; a click opens the recipients chooser. The
// author and the kept recipients are drawn in the highlight colour.
class ReplyingToView : public QPushButton {
    Q_OBJECT
public:
    explicit ReplyingToView(QWidget* parent = nullptr);
    void configure(const model::Status& status, const QList<model::User>& recipients);
    QString title() const { return title_; }
    void setColors(const QColor& text, const QColor& highlight, const QColor& selectedHighlight);
    void setTextSize(double size);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QStringList highlighted_;
    QColor textColor_ = Qt::gray;
    QColor highlightColor_ = Qt::black;
    QColor selectedHighlightColor_ = Qt::red;
};

} // namespace nuvra::compose_screens
