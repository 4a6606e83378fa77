/*
 * Shows short announcements in a coloured banner with an icon. The listener observes the
 * application's notifications, turns each into a message with a success flag and passes it to the
 * banner's show(), which moves to the main thread and presents it. The banner asks its delegate to
 * show it, and to hide it when the timer ends or the user clicks. Measuring and painting share one
 * line-breaking method, so the height asked for fits the lines drawn.
 */
#include "app/EventAlertView.h"

#include "api/TwitterError.h"
#include "model/Announcements.h"
#include "model/Status.h"
#include "platform/MainThread.h"
#include "kit/Icons.h"
#include "platform/Guarded.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace nuvra::app {

namespace {

constexpr int kCornerRadius = 6;
constexpr int kIconSize = 24;
constexpr int kImageInsetLeft = 8;
constexpr int kTitleInsetLeft = 16;
constexpr int kTitleInsetRight = 8;
// 8 + 4 + 24 + 16 puts the text 52 pixels from the left edge; the right side keeps 16 free.
constexpr int kTextLeft = kImageInsetLeft + 4 + kIconSize + kTitleInsetLeft;
constexpr int kTextRight = kTitleInsetRight + 8;
constexpr int kVerticalPadding = 12;

// Compares the stored type, because toString() would also turn a number or another convertible
// value into text.
bool isText(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<QString>();
}

} // namespace

EventBannerListener::EventBannerListener(EventAlertView* banner) : banner_(banner) {
    auto& center = platform::NotificationCenter::defaultCenter();
    using model::Announcements;
    for (const QString& name :
         {Announcements::kStatusPosted, Announcements::kStatusUpdateError, Announcements::kMuteFilterCreated,
          Announcements::kMessageError, Announcements::kSuccessNotification, Announcements::kErrorNotification}) {
        // The closure copies the name, by which announcement() later chooses the wording. It also
        // captures the listener, so the tokens must not outlive it.
        tokens_.push_back(center.addObserver(
            name, [this, name](const platform::Notification& notification) { handle(name, notification.userInfo); }));
    }
}

// Turns a notification into the banner's message, or into nothing when the name is unknown or a
// needed value is absent or of the wrong type. It works from its arguments alone and leaves the
// showing to handle().
std::optional<EventAnnouncement> EventBannerListener::announcement(const QString& name, const QVariantMap& userInfo) {
    using model::Announcements;
    if (name == Announcements::kSuccessNotification || name == Announcements::kErrorNotification) {
        const QVariant message = userInfo.value(Announcements::kMessageKey);
        if (!isText(message))
            return std::nullopt;
        return EventAnnouncement{message.toString(), name == Announcements::kSuccessNotification};
    }
    if (name == Announcements::kStatusPosted) {
        const QVariant status = userInfo.value(QStringLiteral("status"));
        if (!status.isValid())
            return std::nullopt;
        QString text;
        if (status.metaType() == QMetaType::fromType<nuvra::model::Status>())
            text = status.value<nuvra::model::Status>().displayText();
        else if (isText(status))
            text = status.toString();
        else
            return std::nullopt;
        // A status whose text is empty or only whitespace gets the fixed wording, so the banner is
        // not left blank.
        return EventAnnouncement{text.trimmed().isEmpty() ? QStringLiteral("Tweet posted") : text, true};
    }
    if (name == Announcements::kStatusUpdateError) {
        const QVariant error = userInfo.value(QStringLiteral("error"));
        // Matches the exact pointer type that errorValue() stores. An error held as another type
        // goes on to the more general messages below.
        if (error.metaType() == QMetaType::fromType<std::shared_ptr<const api::TwitterError>>()) {
            if (const auto twitterError = error.value<std::shared_ptr<const api::TwitterError>>()) {
                const auto& kind = twitterError->kind;
                // Tested before the failure text, so a duplicate keeps its own wording even when a
                // failed step is named as well.
                if (kind.type() == api::TwitterError::ErrorKind::Type::urlResponseError &&
                    kind.errorCode() == api::TwitterErrorCode::kDuplicateStatus)
                    return EventAnnouncement{QStringLiteral("Duplicate tweet"), false};
            }
        }
        // A post that failed says which step failed; its composition waits in the drafts.
        if (const QVariant failure = userInfo.value(QStringLiteral("failure")); isText(failure)) {
            const QString step = failure.toString();
            // Avoids a doubled full stop: both "Upload failed" and "Upload failed." give "Cannot
            // post tweet: Upload failed. It is kept in Drafts."
            const bool ended = step.endsWith(QLatin1Char('.'));
            return EventAnnouncement{QStringLiteral("Cannot post tweet: ") + step +
                                         (ended ? QStringLiteral(" ") : QStringLiteral(". ")) +
                                         QStringLiteral("It is kept in Drafts."),
                                     false};
        }
        return EventAnnouncement{QStringLiteral("Cannot post tweet"), false};
    }
    if (name == Announcements::kMessageError) {
        const QVariant text = userInfo.value(QStringLiteral("text"));
        if (isText(text))
            return EventAnnouncement{text.toString(), false};
        // A failure that carries its error instead of a text still tells the user.
        if (userInfo.contains(QStringLiteral("error")))
            return EventAnnouncement{QStringLiteral("Cannot send message"), false};
        return std::nullopt;
    }
    if (name == Announcements::kMuteFilterCreated) {
        const QVariant user = userInfo.value(QStringLiteral("user"));
        if (!isText(user))
            return std::nullopt;
        return EventAnnouncement{QStringLiteral("@") + user.toString() + QStringLiteral(" muted"), true};
    }
    return std::nullopt;
}

// Wraps a copy of the error in the shared pointer type that announcement() looks for. A pointer to
// a non-const error would have another meta-type and would lose the duplicate wording.
QVariant EventBannerListener::errorValue(const api::TwitterError& error) {
    return QVariant::fromValue(std::make_shared<const api::TwitterError>(error));
}

void EventBannerListener::handle(const QString& name, const QVariantMap& userInfo) {
    const std::optional<EventAnnouncement> announced = announcement(name, userInfo);
    if (!announced)
        return;
    if (announced->success)
        banner_->show(announced->message, banner_->successColor(), QStringLiteral("Checkmark"));
    else
        banner_->show(announced->message, banner_->errorColor(), QStringLiteral("Close"));
}

EventAlertView::EventAlertView(QWidget* parent) : QAbstractButton(parent) {
    QFont font = this->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Announcement"));
    // The whole banner is a button, so a click anywhere on it asks for it to be hidden.
    connect(this, &QAbstractButton::clicked, this, &EventAlertView::hideAlert);
    listener_ = std::make_unique<EventBannerListener>(this);
    registerForThemeChanges();
}

EventAlertView::~EventAlertView() {
    // Ends the observation before the banner's fields go.
    listener_.reset();
}

// The arguments are captured by value, because present() may run after this call has returned.
void EventAlertView::show(const QString& message, const QColor& color, const QString& iconName) {
    platform::runOnMain(
        platform::guarded(this, [this, message, color, iconName] { present(message, color, iconName); }));
}

void EventAlertView::present(const QString& message, const QColor& color, const QString& iconName) {
    iconName_ = iconName;
    background_ = color;
    // Line breaks become two spaces, so the text is one paragraph and the width alone decides
    // where it wraps.
    setText(QString(message).replace(QLatin1Char('\n'), QStringLiteral("  ")));
    setAccessibleDescription(text());
    // The new text changes the size hint, so the layout is told as well as the painter.
    updateGeometry();
    update();
    platform::runOnMain(platform::guarded(this, [this] {
        // The delegate is read when the closure runs, so one set or cleared in the meantime
        // counts.
        if (delegate_)
            delegate_->showEventAlertView(this);
    }));
    // Each announcement gets its full time on screen.
    hideTimer_ = platform::Scheduler::shared().start(kShowDuration, false, platform::guarded(this, [this] {
                                                         if (delegate_)
                                                             delegate_->hideEventAlertView(this);
                                                     }));
}

// The banner does not hide itself; without a delegate it stays. A click leaves the timer running,
// so the delegate can be asked a second time and has to accept that.
void EventAlertView::hideAlert() {
    if (delegate_)
        delegate_->hideEventAlertView(this);
}

// Breaks the text into lines for a width in pixels. heightForWidth() counts these lines and
// paintEvent() draws them, so a change here affects both. Empty text gives no lines.
QStringList EventAlertView::linesForWidth(int textWidth) const {
    QStringList lines;
    if (text().isEmpty())
        return lines;
    QTextLayout layout(text(), font());
    QTextOption option;
    // A word longer than a line is broken inside instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A banner 60 pixels wide leaves 60 - 52 - 16 = -8 for the text, so the width is raised to
        // at least 1.
        line.setLineWidth(std::max(1, textWidth));
        // Trimming removes the space left at the end of a line where the text wrapped.
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList EventAlertView::textLines() const {
    return linesForWidth(textRect().width());
}

QRect EventAlertView::textRect() const {
    return rect().adjusted(kTextLeft, 0, -kTextRight, 0);
}

QSize EventAlertView::sizeHint() const {
    const QFontMetrics metrics(font());
    // One pixel to spare, so the text measured as fitting is laid out on one line.
    const int width = kTextLeft + metrics.horizontalAdvance(text()) + 1 + kTextRight;
    return {width, heightForWidth(width)};
}

// Empty text counts as one line, and the icon sets a minimum of 32 pixels before padding. With a
// line height of 24, one line gives 32 + 12 = 44 and two give 48 + 12 = 60.
int EventAlertView::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    const int lines = std::max<qsizetype>(1, linesForWidth(width - kTextLeft - kTextRight).size());
    return std::max(kIconSize + 8, int(lines) * metrics.height()) + kVerticalPadding;
}

// The tint colours later successes; a banner already showing keeps the background it was given.
void EventAlertView::onThemeChange(const Theme&, const QColor& tint, const QColor&) {
    successColor_ = tint;
}

void EventAlertView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, background_);
    const QRect iconRect(kImageInsetLeft + 4, (height() - kIconSize) / 2, kIconSize, kIconSize);
    if (!iconName_.isEmpty())
        painter.drawPixmap(iconRect, kit::Icons::pixmap(iconName_, iconRect.size(), Qt::white, devicePixelRatioF()));
    painter.setPen(Qt::white);
    painter.setFont(font());
    // The same rectangle and font as in measuring, so the text wraps here as it did when the
    // height was computed.
    const QRect textArea = textRect();
    const QStringList lines = linesForWidth(textArea.width());
    const int lineHeight = QFontMetrics(font()).height();
    // Centres the block of lines: two lines of 24 in a height of 60 start at (60 - 48) / 2 = 6.
    QRect line(textArea.left(), (height() - int(lines.size()) * lineHeight) / 2, textArea.width(), lineHeight);
    for (const QString& text : lines) {
        painter.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, text);
        line.translate(0, lineHeight);
    }
}

} // namespace nuvra::app
