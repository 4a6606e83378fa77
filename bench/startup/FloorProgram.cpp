// The floor of the application's start: the least a Qt program must do to show the first screen
// of a stored home timeline. It opens the store the application would open, read-only with raw
// SQLite, reads the home timeline's first screen of statuses with their authors in one statement,
// lays out each row's name, screen name and text with QTextLayout in the application's fonts at
// the home column's width, and paints them in a window as large as the application's. Once a row
// has been painted it writes "first-paint" as a line to standard output and quits, as the
// application does under NUVRA_QUIT_AFTER_FIRST_PAINT. Nothing of the application's own code is
// used: Qt and SQLite only.
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QTextLayout>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The home column's geometry and fonts, as the application's regular status cell has them at the
// default text size: a 360-point column, a 48-point avatar 12 points in, the texts beside it.
constexpr int kColumnWidth = 360;
constexpr int kMargin = 12;
constexpr int kAvatar = 48;
constexpr int kTextX = kMargin + kAvatar + 8;
constexpr int kTextWidth = kColumnWidth - 16 - kTextX;
constexpr int kSpacing = 8;
// More than a screen of the shortest rows.
constexpr int kFirstScreen = 20;

struct Row {
    QString name, screenName, text;
};

// The shown status of each of the first entries of the account's home timeline (a retweet shows
// the retweeted status) with its author. An empty list when the store cannot be read.
std::vector<Row> readFirstScreen(const QString& path, const QString& accountId) {
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "the store did not open: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return rows;
    }
    const char* sql = "SELECT u.name, u.screenName, s.displayText FROM c_HomeTimeline h"
                      " JOIN l_HomeTimeline_statuses l ON l.owner = h._id"
                      " JOIN c_Status t ON t._id = l.target"
                      " JOIN c_Status s ON s._id = coalesce(t.retweetedStatus, t._id)"
                      " LEFT JOIN c_User u ON u._id = s.user"
                      " WHERE h.accountId = ?1 ORDER BY l.pos LIMIT ?2";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        const QByteArray account = accountId.toUtf8();
        sqlite3_bind_text(statement, 1, account.constData(), int(account.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, kFirstScreen);
        const auto text = [statement](int column) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                     sqlite3_column_bytes(statement, column));
        };
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.push_back({text(0), QLatin1Char('@') + text(1), text(2)});
    } else {
        std::fprintf(stderr, "the home timeline could not be read: %s\n", sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// One row's texts laid out: the name on the first line, the screen name under it, the text under
// both, wrapped at the text column's width.
class RowLayout {
public:
    RowLayout(const Row& row, const QFont& nameFont, const QFont& screenNameFont, const QFont& textFont)
        : name_(row.name, nameFont), screenName_(row.screenName, screenNameFont), text_(row.text, textFont) {
        int y = kMargin;
        y = layOut(name_, y, kTextWidth, true);
        y = layOut(screenName_, y + 2, kTextWidth, true);
        y = layOut(text_, y + kSpacing, kTextWidth, false);
        height_ = std::max(y, kMargin + kAvatar) + kMargin;
    }

    int height() const { return height_; }

    void paint(QPainter& painter, int top) const {
        painter.fillRect(QRect(kMargin, top + kMargin, kAvatar, kAvatar), QColor(0xcc, 0xd6, 0xdd));
        const QPointF origin(0, top);
        name_.draw(&painter, origin);
        screenName_.draw(&painter, origin);
        text_.draw(&painter, origin);
    }

private:
    // Lines from `y` on; a one-line text (a name) keeps to its first line.
    static int layOut(QTextLayout& layout, int y, int width, bool oneLine) {
        QTextOption option;
        option.setWrapMode(oneLine ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        qreal bottom = y;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(kTextX, bottom));
            bottom += line.height();
            if (oneLine)
                break;
        }
        layout.endLayout();
        return int(std::ceil(bottom));
    }

    QTextLayout name_, screenName_, text_;
    int height_ = 0;
};

class HomeColumn : public QWidget {
public:
    explicit HomeColumn(std::vector<Row> rows) : rows_(std::move(rows)) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (layouts_.empty())
            layOut();
        painter.setPen(Qt::black);
        int top = 0;
        for (const auto& row : layouts_) {
            if (top >= height())
                break;
            row->paint(painter, top);
            top += row->height();
            painter.fillRect(QRect(kTextX, top - 1, kColumnWidth - kTextX, 1), QColor(0xe1, 0xe8, 0xed));
        }
        if (!layouts_.empty() && !reported_) {
            reported_ = true;
            // Reported once the whole frame this paint belongs to is done.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::fputs("first-paint\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
    }

private:
    // As many rows as the column shows.
    void layOut() {
        const QFont base = QApplication::font();
        QFont nameFont = base, screenNameFont = base, textFont = base;
        nameFont.setPixelSize(16);
        nameFont.setWeight(QFont::Bold);
        screenNameFont.setPixelSize(15);
        textFont.setPixelSize(17);
        int top = 0;
        for (const Row& row : rows_) {
            if (top >= height())
                break;
            layouts_.push_back(std::make_unique<RowLayout>(row, nameFont, screenNameFont, textFont));
            top += layouts_.back()->height();
        }
    }

    std::vector<Row> rows_;
    std::vector<std::unique_ptr<RowLayout>> layouts_;
    bool reported_ = false;
};

} // namespace

// Usage: floor_program [account id]; the store is the application's default one.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application names the installed family of a generic default font, which leaves one font
    // engine per size and weight; the floor does the same.
    QFont font = QApplication::font();
    const QString installed = QFontInfo(font).family();
    if (!installed.isEmpty() && installed != font.family()) {
        font.setFamilies({installed});
        QApplication::setFont(font);
    }
    const QString accountId = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1001");
    const QString store = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                              .filePath(QStringLiteral("Nuvra/default.realm"));
    std::vector<Row> rows = readFirstScreen(store, accountId);
    if (rows.empty()) {
        std::fputs("no home timeline to show\n", stderr);
        return 1;
    }
    QWidget window;
    auto* column = new HomeColumn(std::move(rows));
    column->setParent(&window);
    window.resize(1300, 860);
    column->setGeometry(0, 0, kColumnWidth, window.height());
    window.show();
    return app.exec();
}
