#include "layout/ColumnsEditorViewController.h"

#include "layout/AvailableColumns.h"
#include "layout/LayoutNotifications.h"
#include "layout/MediaTimelinePickerViewController.h"
#include "model/StoreAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "kit/Icons.h"
#include "settings/SettingsKeys.h"
#include "status/StatusFonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace nuvra::layout {

using model::ColumnType;

namespace {

QString editorTitle(const ColumnType& type) {
    return isMediaKind(type) ? QStringLiteral("Media Timeline") : type.title();
}

QLabel* sectionHeader(const QString& title, QWidget* parent) {
    auto* header = new QLabel(title, parent);
    header->setFont(status::systemFont(13, QFont::DemiBold));
    header->setContentsMargins(16, 18, 16, 6);
    return header;
}

// A settings row with an on/off switch at its trailing edge, drawn in the palette the editor takes
// from the theme: the track in the tint when on, in the separator colour when off. The whole row
// toggles it.
class SwitchRow : public QCheckBox {
public:
    SwitchRow(const QString& title, QWidget* parent) : QCheckBox(title, parent) {
        setFont(status::systemFont(15));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) + 2 * margin + 16 + trackWidth, 44};
    }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect().adjusted(margin, 0, -(2 * margin + trackWidth), 0), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
        const QRectF track(width() - margin - trackWidth, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(isChecked() ? QPalette::Highlight : QPalette::Mid));
        painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
        const qreal knob = trackHeight - 4;
        const QRectF knobRect(isChecked() ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob);
        painter.setBrush(Qt::white);
        painter.drawEllipse(knobRect);
    }

private:
    static constexpr int margin = 12;
    static constexpr int trackWidth = 40;
    static constexpr int trackHeight = 24;
};

} // namespace

ColumnsEditorRow::ColumnsEditorRow(ColumnsEditorViewController* editor, ColumnsEditorViewController::Section section,
                                   int row, const QString& title, const QString& icon, bool editable, QWidget* parent)
    : QWidget(parent), editor_(editor), section_(section), row_(row), label_(new QLabel(title, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    const bool deleting = section == ColumnsEditorViewController::currentSection;
    editControl_ = new QPushButton(this);
    editControl_->setFixedSize(22, 22);
    editControl_->setText(deleting ? QStringLiteral("−") : QStringLiteral("+"));
    editControl_->setAccessibleName(deleting ? tr("Delete %1").arg(title) : tr("Insert %1").arg(title));
    editControl_->setCursor(Qt::PointingHandCursor);
    editControl_->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; border: none; "
                                               "border-radius: 11px; background: %1; }")
                                    .arg(deleting ? QStringLiteral("#ff3b30") : QStringLiteral("#34c759")));
    // A control that cannot be used is not shown, but keeps its place.
    QSizePolicy keep = editControl_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    editControl_->setSizePolicy(keep);
    editControl_->setVisible(editable);
    layout->addWidget(editControl_);
    connect(editControl_, &QPushButton::clicked, this, [this] {
        if (section_ == ColumnsEditorViewController::currentSection)
            editor_->commitDelete(row_);
        else
            editor_->commitInsert(row_);
    });

    auto* image = new QLabel(this);
    image->setFixedSize(24, 24);
    image->setPixmap(kit::Icons::pixmap(icon, QSize(22, 22), editor->tint_, devicePixelRatioF()));
    layout->addWidget(image);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(status::systemFont(15));
    layout->addWidget(label_, 1);
    if (deleting) {
        handle_ = new QLabel(QStringLiteral("≡"), this);
        handle_->setFixedSize(28, 24);
        static_cast<QLabel*>(handle_)->setAlignment(Qt::AlignCenter);
        handle_->setCursor(Qt::OpenHandCursor);
        handle_->setAccessibleName(tr("Reorder %1").arg(title));
        handle_->installEventFilter(this);
        layout->addWidget(handle_);
    }
    setMinimumHeight(40);
}

QString ColumnsEditorRow::title() const {
    return label_->text();
}

bool ColumnsEditorRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != handle_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            dragging_ = true;
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (dragging_) {
            const QPoint at =
                handle_->mapTo(editor_->rowsView_, static_cast<QMouseEvent*>(event)->position().toPoint());
            editor_->dragMoved(this, at.y());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragging_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            dragging_ = false;
            const QPoint at =
                handle_->mapTo(editor_->rowsView_, static_cast<QMouseEvent*>(event)->position().toPoint());
            // The move rebuilds the rows, this one included: finish on the next turn.
            QPointer<ColumnsEditorViewController> editor(editor_);
            const int y = at.y();
            QMetaObject::invokeMethod(
                editor_,
                [editor, row = QPointer<ColumnsEditorRow>(this), y] {
                    if (editor && row)
                        editor->dragEnded(row, y);
                },
                Qt::QueuedConnection);
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void ColumnsEditorRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
}

ColumnsEditorViewController::ColumnsEditorViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      rowsView_(new QWidget),
      currentBox_(new QWidget(rowsView_)),
      moreBox_(new QWidget(rowsView_)),
      currentLayout_(new QVBoxLayout(currentBox_)),
      moreLayout_(new QVBoxLayout(moreBox_)),
      labelSwitch_(new SwitchRow(QStringLiteral("Show Columns Label"), rowsView_)),
      doneButton_(new QPushButton(QStringLiteral("Done"), this)),
      dropIndicator_(new QWidget(rowsView_)) {
    if (const store::RealmRef realm = model::openStore()) {
        lists_ = model::AccountLists::getOrCreate(*realm, account_.id()).lists();
        savedSearches_ = model::AccountSavedSearches::getOrCreate(*realm, account_.id()).searches();
    }
    setWindowTitle(QStringLiteral("@") + account_.screenName() + QStringLiteral(" - Columns"));

    labelSwitch_->setChecked(
        platform::UserDefaults::standard().boolValue(QString(platform::SettingsKeys::showTabLabels)).value_or(false));
    connect(labelSwitch_, &QCheckBox::toggled, this, [](bool on) {
        platform::UserDefaults::standard().setValue(QString(platform::SettingsKeys::showTabLabels), on);
        platform::NotificationCenter::defaultCenter().post(QString(tabsAppearanceChangeNotification));
    });
    for (QVBoxLayout* box : {currentLayout_, moreLayout_}) {
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(1);
    }
    auto* rows = new QVBoxLayout(rowsView_);
    rows->setContentsMargins(16, 8, 16, 16);
    rows->setSpacing(0);
    rows->addSpacing(16);
    rows->addWidget(labelSwitch_);
    rows->addWidget(sectionHeader(QStringLiteral("Current Columns"), rowsView_));
    rows->addWidget(currentBox_);
    rows->addWidget(sectionHeader(QStringLiteral("More Columns"), rowsView_));
    rows->addWidget(moreBox_);
    rows->addStretch(1);

    dropIndicator_->setFixedHeight(2);
    dropIndicator_->setAutoFillBackground(true);
    dropIndicator_->hide();

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(rowsView_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    bar->addWidget(doneButton_);
    bar->addStretch(1);
    // A bar button in the done style: bold, in the tint, no frame.
    doneButton_->setFlat(true);
    doneButton_->setFont(status::systemFont(14, QFont::DemiBold));
    doneButton_->setCursor(Qt::PointingHandCursor);
    doneButton_->setDefault(true);
    doneButton_->hide();
    connect(doneButton_, &QPushButton::clicked, this, [this] { window()->close(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);

    reloadAvailableColumns();
    reloadTable();
    registerForThemeChanges();
}

void ColumnsEditorViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On its own (the root of its window) it offers a way to close.
    doneButton_->setVisible(isWindow());
}

void ColumnsEditorViewController::reloadAvailableColumns() {
    availableColumns_ = layout::availableColumns(storedColumnTypes(account_), savedSearches_, lists_);
}

bool ColumnsEditorViewController::canEditCurrentColumns() const {
    return !account_.isNull() && account_.object().isValid() && account_.columns().count() > 1;
}

std::vector<ColumnsEditorRow*> ColumnsEditorViewController::rows(Section section) const {
    switch (section) {
    case currentSection: return currentRows_;
    case moreSection: return moreRows_;
    case settingsSection: break;
    }
    return {};
}

void ColumnsEditorViewController::reloadTable() {
    for (QVBoxLayout* box : {currentLayout_, moreLayout_}) {
        while (QLayoutItem* item = box->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
    }
    currentRows_.clear();
    moreRows_.clear();
    if (account_.isNull() || !account_.object().isValid())
        return;
    const bool editable = canEditCurrentColumns();
    int index = 0;
    for (const model::Column& column : account_.columns()) {
        const std::optional<ColumnType> type = column.columnType();
        const QString title = type ? type->title() : tr("Unavailable Column");
        const QString icon = type ? type->icon().name : QString();
        auto* row = new ColumnsEditorRow(this, currentSection, index++, title, icon, editable, currentBox_);
        currentLayout_->addWidget(row);
        currentRows_.push_back(row);
    }
    index = 0;
    for (const ColumnType& type : availableColumns_) {
        auto* row =
            new ColumnsEditorRow(this, moreSection, index++, editorTitle(type), type.icon().name, true, moreBox_);
        moreLayout_->addWidget(row);
        moreRows_.push_back(row);
    }
}

bool ColumnsEditorViewController::write(const char* what, const std::function<void()>& block) {
    const store::RealmRef realm = model::openStore();
    return realm && model::writeOrLog(*realm, what, block);
}

void ColumnsEditorViewController::announce(const QObject* object) {
    platform::NotificationCenter::defaultCenter().post(QString(columnsUpdatedNotification), object);
}

void ColumnsEditorViewController::commitDelete(int row) {
    // The last column stays: a window always has one.
    if (!canEditCurrentColumns() || row < 0 || row >= account_.columns().count())
        return;
    const std::optional<ColumnType> type = account_.columns().at(row).columnType();
    if (!write("removing a column", [&] { store::List(account_.columns().list()).remove(row); }))
        return;
    if (type && !isMediaKind(*type))
        availableColumns_.insert(availableColumns_.begin(), *type);
    reloadTable();
    announce(nullptr);
}

void ColumnsEditorViewController::commitInsert(int row) {
    if (row < 0 || size_t(row) >= availableColumns_.size())
        return;
    const ColumnType type = availableColumns_[size_t(row)];
    if (isMediaKind(type) && type.mediaTimeline().kind() == model::MediaTimeline::Kind::timeline) {
        QPointer<ColumnsEditorViewController> weak(this);
        picker_ = new MediaTimelinePickerViewController(
            account_,
            [weak](const ColumnType& chosen) {
                if (weak)
                    weak->addMediaColumn(chosen);
            },
            this);
        picker_->setAttribute(Qt::WA_DeleteOnClose);
        picker_->open();
    } else {
        availableColumns_.erase(availableColumns_.begin() + row);
        if (write("adding a column", [&] { account_.columns().append(model::Column::make(type)); }))
            reloadTable();
        else
            availableColumns_.insert(availableColumns_.begin() + row, type);
    }
    announce(nullptr);
}

void ColumnsEditorViewController::addMediaColumn(const ColumnType& type) {
    if (!write("adding a media column", [&] { account_.columns().append(model::Column::make(type)); }))
        return;
    reloadTable();
    announce(nullptr);
}

void ColumnsEditorViewController::moveRow(int sourceRow, Section section, int row) {
    if (account_.isNull() || !account_.object().isValid())
        return;
    store::List columns = account_.columns().list();
    const int count = int(columns.count());
    if (sourceRow < 0 || sourceRow >= count)
        return;
    if (section == settingsSection) {
        section = currentSection;
        row = 0;
    }
    if (section == currentSection) {
        const int destination = std::clamp(row, 0, count - 1);
        if (destination == sourceRow)
            return reloadTable();
        const bool written = write("moving a column", [&] {
            const store::Object column = columns.at(sourceRow);
            columns.remove(sourceRow);
            columns.insert(destination, column);
        });
        if (!written)
            return reloadTable();
    } else {
        // Dragging the last column away would leave the window without any.
        if (count <= 1)
            return reloadTable();
        const std::optional<ColumnType> type = model::Column(columns.at(sourceRow)).columnType();
        if (!write("removing a column", [&] { columns.remove(sourceRow); }))
            return reloadTable();
        if (type) {
            const int at = std::clamp(row, 0, int(availableColumns_.size()));
            availableColumns_.insert(availableColumns_.begin() + at, *type);
        }
    }
    announce(this);
    reloadTable();
}

std::pair<ColumnsEditorViewController::Section, int> ColumnsEditorViewController::dropTarget(int y) const {
    const QRect current = currentBox_->geometry();
    const QRect more = moreBox_->geometry();
    if (y < current.top())
        return {settingsSection, 0};
    if (y < more.top() - 1 && (currentRows_.empty() || y <= current.bottom())) {
        for (size_t i = 0; i < currentRows_.size(); ++i) {
            if (y < current.top() + currentRows_[i]->geometry().bottom())
                return {currentSection, int(i)};
        }
        return {currentSection, std::max(0, int(currentRows_.size()) - 1)};
    }
    for (size_t i = 0; i < moreRows_.size(); ++i) {
        if (y <= more.top() + moreRows_[i]->geometry().center().y())
            return {moreSection, int(i)};
    }
    return {moreSection, int(moreRows_.size())};
}

void ColumnsEditorViewController::dragMoved(ColumnsEditorRow*, int y) {
    const auto [section, row] = dropTarget(y);
    int lineY = currentBox_->geometry().top();
    if (section == currentSection && size_t(row) < currentRows_.size())
        lineY = currentBox_->geometry().top() + currentRows_[size_t(row)]->geometry().top();
    else if (section == moreSection)
        lineY = moreBox_->geometry().top() +
                (size_t(row) < moreRows_.size() ? moreRows_[size_t(row)]->geometry().top() : moreBox_->height());
    dropIndicator_->setGeometry(16, lineY - 1, rowsView_->width() - 32, 2);
    dropIndicator_->show();
    dropIndicator_->raise();
}

void ColumnsEditorViewController::dragEnded(ColumnsEditorRow* row, int y) {
    dropIndicator_->hide();
    const auto [section, target] = dropTarget(y);
    moveRow(row->row(), section, target);
}

void ColumnsEditorViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    tint_ = tint;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    palette.setColor(QPalette::Base, theme.mainBackground());
    palette.setColor(QPalette::WindowText, theme.primaryTextColor());
    palette.setColor(QPalette::Text, theme.primaryTextColor());
    palette.setColor(QPalette::ButtonText, theme.primaryTextColor());
    palette.setColor(QPalette::Button, theme.secondaryBackground());
    palette.setColor(QPalette::Highlight, tint);
    palette.setColor(QPalette::Mid, theme.quotedBorder());
    setPalette(palette);
    setAutoFillBackground(true);
    QPalette done = doneButton_->palette();
    done.setColor(QPalette::ButtonText, tint);
    doneButton_->setPalette(done);
    QPalette line = dropIndicator_->palette();
    line.setColor(QPalette::Window, tint);
    dropIndicator_->setPalette(line);
    reloadTable();
}

} // namespace nuvra::layout
