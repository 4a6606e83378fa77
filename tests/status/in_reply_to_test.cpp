/*
 * Builds reply statuses from plain text and checks the "Replying to" line that InReplyToLabel
 * derives from them. The text before the display start supplies the mentioned names and the
 * in-reply-to name goes first. The first test reads the line straight from lineFor, while the
 * others pass a status through configure and look at the label's text and colours. Configure also
 * reports whether the status is a reply at all, and the callers depend on that result.
 */
#include "StatusFixtures.h"
#include "app/Theme.h"
#include "status/InReplyToView.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::app;

using namespace statustest;
using nuvra::status::InReplyToLabel;
using nuvra::status::InReplyToView;

namespace {

// The defaults describe a valid reply to anna, so a test overrides just the part it is about. An
// explicit std::nullopt means the field is absent, which differs from an empty string.
Status reply(const QString& text, qint64 displayStart, const std::optional<QString>& toName = QStringLiteral("anna"),
             const std::optional<QString>& toId = QStringLiteral("99")) {
    Status status = makeStatus(text);
    status.setDisplayTextStart(displayStart);
    // QString::mid counts UTF-16 units and gives an empty string when the start lies past the end,
    // as with "@ben" and 40.
    status.setDisplayText(text.mid(int(displayStart)));
    status.setInReplyToScreenName(toName);
    status.setInReplyToStatusId(toId);
    return status;
}

} // namespace

TEST(InReplyTo, LinesFromTheRepliedNameAndTheLeadingMentions) {
    struct Case {
        const char* text;
        qint64 displayStart;
        const char* expected;
    };
    // Worked example: in "@anna @ben @carl hi" the first 17 characters hold three names, so two
    // are written out and "1 others" remains. Names are compared with case, so "@Anna" counts
    // beside "@anna", while a repeated "@anna" counts once. In the emoji row five graphemes reach
    // past "@b", giving three names; five units would stop before it.
    const Case cases[] = {
        {"hello", 0, "Replying to @anna"},
        {"@anna @ben hello", 11, "Replying to @anna and @ben"},
        {"@anna @ben @carl hi", 17, "Replying to @anna, @ben and 1 others"},
        {"@anna @ben @carl @dora hi", 23, "Replying to @anna, @ben and 2 others"},
        {"@ben @carl hi", 11, "Replying to @anna, @ben and 1 others"},
        {"@Anna @ben hi", 11, "Replying to @anna, @Anna and 1 others"},
        {".@ben  hi", 7, "Replying to @anna and @ben"},
        {"@anna  @anna @ben hi", 18, "Replying to @anna and @ben"},
        {"@ben", 40, "Replying to @anna and @ben"}, // a start past the end takes the whole text
        {"\U0001F600\U0001F600 @b hi", 5,
         "Replying to @anna, \U0001F600\U0001F600 and 1 others"}, // graphemes, not units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto line = InReplyToLabel::lineFor(reply(QString::fromUtf8(c.text), c.displayStart));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, QString::fromUtf8(c.expected));
        EXPECT_EQ(line->highlightStart, 12) << "everything after \"Replying to \"";
        // The highlight has to end exactly at the end of the text, counted in the same units as
        // QString::size.
        EXPECT_EQ(line->highlightStart + line->highlightLength, line->text.size());
    }
}

TEST(InReplyTo, NoReplyLeavesTheLabelUnchanged) {
    InReplyToLabel label;
    ASSERT_TRUE(label.configure(reply(QStringLiteral("@anna @ben hi"), 11)));
    const QString shown = label.text();
    // An id counts only if it is plain digits that fit the number type: signs, spaces, letters, an
    // empty string and twenty nines are all refused. The last entry has a good id but no name.
    for (const Status& notReply :
         {reply(QStringLiteral("x"), 0, QStringLiteral("anna"), std::nullopt),
          reply(QStringLiteral("x"), 0, QStringLiteral("anna"), QStringLiteral("12ab")),
          reply(QStringLiteral("x"), 0, QStringLiteral("anna"), QStringLiteral("-5")),
          reply(QStringLiteral("x"), 0, QStringLiteral("anna"), QStringLiteral(" 12")),
          reply(QStringLiteral("x"), 0, QStringLiteral("anna"), QStringLiteral("12 ")),
          reply(QStringLiteral("x"), 0, QStringLiteral("anna"), QStringLiteral("+12")),
          reply(QStringLiteral("x"), 0, QStringLiteral("anna"), QString()),
          reply(QStringLiteral("x"), 0, QStringLiteral("anna"), QStringLiteral("99999999999999999999")),
          reply(QStringLiteral("x"), 0, std::nullopt, QStringLiteral("5"))}) {
        EXPECT_FALSE(label.configure(notReply));
        // A refused status leaves the old line in place, so a caller that reuses the label must
        // hide it when configure returns false.
        EXPECT_EQ(label.text(), shown);
    }
}

TEST(InReplyTo, HighlightTakesTheTintAndThePressTurnsItMuted) {
    InReplyToView view;
    InReplyToLabel* label = view.label();
    view.resize(300, 40);
    view.show();
    ASSERT_TRUE(label->configure(reply(QStringLiteral("@anna @ben hi"), 11)));
    // Where no foreground run covers the position, the colour comes from the text's base
    // attributes. Position 3 lies inside "Replying"; 12 is the first "@" and 14 is inside the
    // first name.
    const auto colourAt = [&](int position) {
        const auto run = label->attributedText().foregrounds().at(position);
        return run ? run->value : label->attributedText().attributes().foreground;
    };
    EXPECT_EQ(colourAt(12), label->highlightColor());
    EXPECT_NE(colourAt(3), label->highlightColor());
    EXPECT_GT(view.heightForWidth(300), 0);

    label->onThemeChange(*Theme::defaultDark(), QColor(1, 2, 3), QColor(4, 5, 6));
    EXPECT_EQ(colourAt(12), QColor(1, 2, 3)) << "a theme change recolours the shown line at once";
    EXPECT_EQ(colourAt(3), Theme::defaultDark()->secondaryTextColor());
    label->onTextSizeChange(4);
    EXPECT_EQ(label->attributedText().attributes().font.pixelSize(), 19) << "the shown line takes the new size at once";
    EXPECT_EQ(colourAt(12), QColor(1, 2, 3)) << "and keeps its highlight";
    EXPECT_EQ(label->text(), QStringLiteral("Replying to @anna and @ben"));

    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(label->isShowingPress());
    EXPECT_EQ(colourAt(14), QColor(4, 5, 6));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, 5));
    // The pressed look may outlast the release, so the event loop runs until it ends, for up to
    // three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!label->isShowingPress(), 3000);
    EXPECT_EQ(colourAt(14), QColor(1, 2, 3));
}
