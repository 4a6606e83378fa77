// The name labels, the timestamp and the action buttons of a status row keep what they painted between paints,
// and labels showing the same thing the same way share it; every change of what they show must reach the next
// paint.

#include "status/ElidedLabel.h"
#include "status/TimestampLabel.h"
#include "status/ToggleButton.h"

#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <functional>
#include <gtest/gtest.h>

using namespace nuvra::status;

namespace {

// Grabbing renders the widget without showing it on a screen. The fixed pixel format makes two
// grabs comparable with ==, whatever format the pixmaps had.
QImage painted(QWidget& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// One named alteration of a view, held as a function so that it can be run twice: on a view that
// has already painted and on a new one.
template <typename View>
struct Change {
    const char* name;
    std::function<void(View&)> apply;
};

// A view painted before the change paints as a new view given the same settings.
template <typename View>
void expectChangesReachThePaint(const std::function<void(View&)>& setUp, const std::vector<Change<View>>& changes) {
    for (const Change<View>& change : changes) {
        SCOPED_TRACE(change.name);
        // Each change gets its own pair of views, so a change cannot hide behind the effect of the
        // one before it.
        View reused;
        setUp(reused);
        // This paint is what gives the view something to keep. Without it both views would paint
        // for the first time after the change, and a stale picture could not show up.
        const QImage before = painted(reused);
        change.apply(reused);
        View fresh;
        setUp(fresh);
        change.apply(fresh);
        const QImage expected = painted(fresh);
        // Guards the comparison that follows: if the change made no visible difference, a view
        // that wrongly kept its old paint would still match the new one.
        EXPECT_NE(expected, before) << "the change shows";
        EXPECT_EQ(painted(reused), expected);
    }
}

} // namespace

TEST(PaintedLabels, AnElidedLabelPaintsEveryChange) {
    expectChangesReachThePaint<ElidedLabel>(
        [](ElidedLabel& label) {
            // The baseline for the cases below. Each of them has to differ visibly from this
            // black, regular text on white at 80 by 20; the narrower case, for example, halves the
            // width to 40.
            label.setText(QStringLiteral("Ada Lovelace"));
            label.setTextColor(Qt::black);
            label.setBackgroundColor(Qt::white);
            label.resize(80, 20);
        },
        {
            {"another text", [](ElidedLabel& l) { l.setText(QStringLiteral("Grace Hopper")); }},
            {"no text", [](ElidedLabel& l) { l.setText(QString()); }},
            {"another colour", [](ElidedLabel& l) { l.setTextColor(Qt::red); }},
            {"another background", [](ElidedLabel& l) { l.setBackgroundColor(Qt::yellow); }},
            {"a bold font",
             [](ElidedLabel& l) {
                 // Starts from the label's current font, so weight is the one property that
                 // changes.
                 QFont bold = l.textFont();
                 bold.setBold(true);
                 l.setTextFont(bold);
             }},
            {"right aligned", [](ElidedLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
            {"narrower, so elided", [](ElidedLabel& l) { l.resize(40, 20); }},
            {"a colour emoji", [](ElidedLabel& l) { l.setText(QString::fromUtf8("Ada \U0001F33B")); }},
        });
}

// A name with colour emoji measures, elides and paints without Qt shaping its emoji, as it would with them.
TEST(PaintedLabels, AnElidedLabelMeasuresElidesAndPaintsColourEmoji) {
    // In UTF-16 units "Zoë " takes four, the sunflower two and the flag four, since the flag is a
    // pair of regional indicators. The first ten units therefore end right after the flag, which
    // name.left(10) uses below.
    const QString name = QString::fromUtf8("Zo\u00EB \U0001F33B\U0001F1E9\U0001F1EA and friends");
    ElidedLabel label;
    QFont font;
    font.setPixelSize(15);
    label.setTextFont(font);
    label.setTextColor(Qt::black);
    label.setBackgroundColor(Qt::white);
    label.setText(name);
    // The label measures emoji in its own way, so its width may differ from Qt's by rounding, but
    // by no more than one pixel.
    EXPECT_NEAR(label.naturalWidth(), QFontMetrics(font).horizontalAdvance(name), 1);

    // At exactly the natural width nothing may be cut, so this also catches a measurement that
    // comes out smaller than what eliding needs.
    label.resize(label.naturalWidth(), label.lineHeight());
    EXPECT_EQ(label.shownText(), name);
    const QImage whole = painted(label);
    // The x position where the first emoji begins. The colour counts and the cut widths below are
    // all measured from it.
    const int emojiStart = QFontMetrics(font).horizontalAdvance(QString::fromUtf8("Zo\u00EB "));
    const auto colourful = [](const QImage& image, int from, int to) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < std::min(to, image.width()); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The spread between the strongest and the weakest channel tells colour from grey:
                // black, white and the greys between them give 0, while a strong yellow or red
                // gives far more than 60. Each pixel over the limit adds one.
                count += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
            }
        return count;
    };
    EXPECT_GT(colourful(whole, emojiStart, emojiStart + 30), 40) << "the sunflower and the flag";
    EXPECT_EQ(colourful(whole, 0, emojiStart), 0) << "black text on white";

    struct Cut {
        int width;
        QString shown;
    };
    const QString ellipsis(QChar(0x2026));
    // With 48 pixels after "Zoë " both emoji and the ellipsis have room. With 40 the flag is
    // dropped as a whole, because cutting between its two indicators would leave half a flag. With
    // 16 no emoji fits, and the space before them stays in the shown text.
    for (const Cut& cut : std::vector<Cut>{
             {emojiStart + 48, name.left(10) + ellipsis},                            // after the flag
             {emojiStart + 40, QString::fromUtf8("Zo\u00EB \U0001F33B") + ellipsis}, // not inside the flag
             {emojiStart + 16, QString::fromUtf8("Zo\u00EB ") + ellipsis},
         }) {
        SCOPED_TRACE(cut.width);
        label.resize(cut.width, label.lineHeight());
        EXPECT_EQ(label.shownText(), cut.shown);
    }
    // The ellipsis is drawn: the narrowest cut shows it where the emoji were.
    const QImage cut = painted(label);
    // The label still has the width of the last cut, so the order of that list matters here.
    // Counting dark pixels from the emoji's old position leaves the letters before it out.
    int ink = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = emojiStart; x < cut.width(); ++x)
            ink += qGray(cut.pixel(x, y)) < 128;
    EXPECT_GT(ink, 0) << "an ellipsis after \"Zoë\"";
}

// Uses the same comparison for the icon buttons. The inset case leaves icon and tint alone, so a
// kept paint that ignored the inset would be caught by it.
TEST(PaintedLabels, AnActionButtonPaintsItsIconAndTintAnew) {
    expectChangesReachThePaint<ToggleIconButton>(
        [](ToggleIconButton& button) {
            button.setIconName(QStringLiteral("heart"));
            button.setTint(Qt::gray);
            button.resize(30, 30);
        },
        {
            {"another icon", [](ToggleIconButton& b) { b.setIconName(QStringLiteral("heart.fill")); }},
            {"another tint", [](ToggleIconButton& b) { b.setTint(Qt::red); }},
            {"a larger inset", [](ToggleIconButton& b) { b.setImageInset(8); }},
        });
}

TEST(PaintedLabels, ATimestampPaintsEveryChange) {
    // A fixed instant in UTC; the clock given to each label returns it, so the shown age cannot
    // change between two paints of one comparison.
    const QDateTime now(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
    expectChangesReachThePaint<TimestampLabel>(
        [now](TimestampLabel& label) {
            label.setClock([now] { return now; });
            // The locale is fixed as well, so the text does not follow the settings of the machine
            // that runs the test.
            label.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
            label.setDate(now.addSecs(-3 * 3600));
            label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label.resize(80, 20);
        },
        {
            {"another date", [now](TimestampLabel& l) { l.setDate(now.addSecs(-5 * 60)); }},
            {"another colour",
             [](TimestampLabel& l) {
                 // A copy of the label's own palette with one role replaced, so the difference in
                 // the picture can come from the text colour alone.
                 QPalette palette = l.palette();
                 palette.setColor(QPalette::WindowText, Qt::red);
                 l.setPalette(palette);
             }},
            {"a bold font",
             [](TimestampLabel& l) {
                 QFont bold = l.font();
                 bold.setBold(true);
                 l.setFont(bold);
             }},
            {"left aligned", [](TimestampLabel& l) { l.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }},
            {"wider", [](TimestampLabel& l) { l.resize(120, 20); }},
            {"a margin", [](TimestampLabel& l) { l.setContentsMargins(0, 0, 12, 0); }},
            {"disabled", [](TimestampLabel& l) { l.setEnabled(false); }},
            {"its own colour", [](TimestampLabel& l) { l.setTextColor(Qt::red); }},
        });
}

// A row's theme gives its timestamp its colour directly (no palette to resolve): the label paints
// exactly as one given that colour in its palette, on a plain widget and on a list's viewport
// (whose labels draw in the Text role), and a later palette leaves the colour as it is.
TEST(PaintedLabels, ATimestampInItsOwnColourPaintsAsInItsPalette) {
    const QDateTime now(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
    const QColor colour(0x53, 0x64, 0x71);
    for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Base}) {
        SCOPED_TRACE(int(background));
        const auto label = [&](QWidget& parent) {
            // A widget without roles of its own takes its background role from its parent and its
            // text role to match, which is how the Base round makes the label use Text instead of
            // WindowText.
            parent.setBackgroundRole(background);
            parent.resize(120, 24);
            // The parent owns the label, so the parent must outlive each use of the returned
            // pointer; both parents live to the end of the loop body.
            auto* timestamp = new TimestampLabel(&parent);
            timestamp->setClock([now] { return now; });
            timestamp->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
            timestamp->setDate(now.addSecs(-3 * 3600));
            timestamp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            timestamp->setGeometry(0, 0, 120, 24);
            return timestamp;
        };
        QWidget ownParent;
        TimestampLabel* own = label(ownParent);
        own->setTextColor(colour);
        QWidget paletteParent;
        TimestampLabel* byPalette = label(paletteParent);
        QPalette palette = byPalette->palette();
        // Both text roles get the colour, because which of them the label paints with depends on
        // the background role of this round.
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
        byPalette->setPalette(palette);
        EXPECT_EQ(painted(*own), painted(*byPalette));
        // Red in both roles would show in either round if the palette still had a say once the
        // label has its own colour.
        QPalette other = own->palette();
        other.setColor(QPalette::WindowText, Qt::red);
        other.setColor(QPalette::Text, Qt::red);
        own->setPalette(other);
        EXPECT_EQ(painted(*own), painted(*byPalette)) << "the own colour stays";
    }
}
