#pragma once

#include "StatusFixtures.h"
#include "platform/UserDefaults.h"
#include "kit/RichTextView.h"
#include "platform/SettingsKeys.h"
#include "status/StatusLink.h"
#include "status/StatusTableViewCell.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <optional>

// Helpers shared by the cell tests.
namespace cellstest {

using namespace statustest;

inline void setLayout(int value) {
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kStatusCellLayout),
                                                       qlonglong(value));
}

inline void setFullsizeMedia(bool on) {
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kFullsizeMedia), on);
}

inline void setTweetActions(bool on) {
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kShowTweetActions), on);
}

// Spins the event loop until the condition holds or the time runs out; returns the condition.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// A point inside the text view that lies on the link with this value.
inline std::optional<QPoint> pointOnLink(const nuvra::kit::RichTextView* view, const QString& value) {
    for (int y = 1; y < view->height(); y += 2)
        for (int x = 1; x < view->width(); x += 2)
            if (const auto link = view->linkAt(QPoint(x, y)); link && link->value == value)
                return QPoint(x, y);
    return std::nullopt;
}

// A point of the text view on no link but on the text.
inline std::optional<QPoint> pointOffLinks(const nuvra::kit::RichTextView* view) {
    for (int x = 2; x < view->width(); x += 2)
        if (!view->linkAt(QPoint(x, 8)))
            return QPoint(x, 8);
    return std::nullopt;
}

// A status with an author, "#news @anna https://t.co/x" links and the given id.
inline Status linkedStatus(const QString& id = QStringLiteral("100")) {
    const QString text = QStringLiteral("Read #news from @anna at https://t.co/x today, and some more words here");
    Status status = makeStatus(text, id);
    const int hash = int(text.indexOf(QLatin1Char('#')));
    addHashtag(status, hash, hash + 5, QStringLiteral("news"));
    const int at = int(text.indexOf(QLatin1Char('@')));
    addMention(status, at, at + 5, QStringLiteral("12"), QStringLiteral("anna"));
    const int url = int(text.indexOf(QStringLiteral("https")));
    addUrl(status, url, url + 14, QStringLiteral("https://example.org/story"));
    status.setTimestamp(QDateTime::currentDateTimeUtc().addSecs(-300));
    return status;
}

// A link as the delegates receive it, in one line: "hashtag <tag>", "user <id> <screen name>" or
// "web <address, fully encoded>".
inline QString describe(const nuvra::status::StatusLink& link) {
    using Kind = nuvra::status::StatusLink::Kind;
    switch (link.kind) {
    case Kind::hashtag: return QStringLiteral("hashtag ") + link.tag;
    case Kind::user: return QStringLiteral("user ") + link.userId + QLatin1Char(' ') + link.screenName;
    case Kind::web: return QStringLiteral("web ") + link.url.toString(QUrl::FullyEncoded);
    }
    return QString();
}

// Shows the cell as its own window at a width and its preferred height. Polished first, as a
// table polishes the cells it takes, so it measures in its theme's fonts.
inline void showAt(nuvra::status::StatusTableViewCell& cell, int width) {
    cell.ensurePolished();
    cell.resize(width, cell.preferredHeight(width));
    cell.show();
    QApplication::processEvents();
}

inline QPoint centreIn(const QWidget* view, const QWidget* ancestor) {
    return view->mapTo(ancestor, view->rect().center());
}

} // namespace cellstest
