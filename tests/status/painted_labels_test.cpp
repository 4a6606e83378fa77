// The name labels, the timestamp and the action buttons of a status row keep what they painted between paints;
// every change of what they show must reach the next paint.

#include "status/ElidedLabel.h"
#include "status/TimestampLabel.h"
#include "status/ToggleButton.h"

#include <QImage>
#include <QPalette>
#include <functional>
#include <gtest/gtest.h>

using namespace nuvra::status;

namespace {

QImage painted(QWidget& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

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
        View reused;
        setUp(reused);
        const QImage before = painted(reused);
        change.apply(reused);
        View fresh;
        setUp(fresh);
        change.apply(fresh);
        const QImage expected = painted(fresh);
        EXPECT_NE(expected, before) << "the change shows";
        EXPECT_EQ(painted(reused), expected);
    }
}

} // namespace

TEST(PaintedLabels, AnElidedLabelPaintsEveryChange) {
    expectChangesReachThePaint<ElidedLabel>(
        [](ElidedLabel& label) {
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
                 QFont bold = l.textFont();
                 bold.setBold(true);
                 l.setTextFont(bold);
             }},
            {"right aligned", [](ElidedLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
            {"narrower, so elided", [](ElidedLabel& l) { l.resize(40, 20); }},
        });
}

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
    const QDateTime now(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
    expectChangesReachThePaint<TimestampLabel>(
        [now](TimestampLabel& label) {
            label.setClock([now] { return now; });
            label.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
            label.setDate(now.addSecs(-3 * 3600));
            label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label.resize(80, 20);
        },
        {
            {"another date", [now](TimestampLabel& l) { l.setDate(now.addSecs(-5 * 60)); }},
            {"another colour",
             [](TimestampLabel& l) {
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
            {"disabled", [](TimestampLabel& l) { l.setEnabled(false); }},
        });
}
