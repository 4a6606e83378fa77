#include "compose_screens/UserSuggestionView.h"

#include "compose_screens/UserSuggestionCellView.h"

#include <QScrollBar>

namespace nuvra::compose_screens {

UserSuggestionView::UserSuggestionView(QWidget* parent) : QListWidget(parent) {
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFixedHeight(kHeight);
    setSpacing(3);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setAccessibleName(tr("Suggested users"));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = row(item);
        if (!didSelectSuggestion || !hasRange() || index < 0 || index >= users_.size())
            return;
        didSelectSuggestion(users_.at(index), start_, length_);
    });
}

void UserSuggestionView::setSuggestions(const QList<model::User>& users, int start, int length) {
    users_ = users;
    start_ = start;
    length_ = length;
    // Every key typed in a mention asks again: the rows and their cells are kept and shown the new
    // users, since making and deleting a cell's widgets for each key costs many times the keystroke.
    while (count() > users.size())
        delete takeItem(count() - 1);
    for (int i = 0; i < users.size(); ++i) {
        QListWidgetItem* item = i < count() ? this->item(i) : new QListWidgetItem(this);
        // The item's text is what a screen reader reads; the cell draws the user.
        item->setData(Qt::AccessibleTextRole, users.at(i).name() + QStringLiteral(" @") + users.at(i).screenName());
    }
    // The keystroke's turn shows the rows the bar's width holds; the rest (of up to fifty) are shown
    // at the next turn, before the bar is laid out and painted, so that the first mention typed does
    // not make fifty cells' widgets within its key.
    const int width = std::max(viewport()->width(), parentWidget() ? parentWidget()->width() : 0);
    int filled = 0;
    shown_ = 0;
    while (shown_ < users.size() && filled <= width) {
        showInCell(shown_);
        filled += item(shown_)->sizeHint().width() + 2 * spacing();
        ++shown_;
    }
    if (shown_ < users.size() && !restPending_) {
        restPending_ = true;
        QMetaObject::invokeMethod(this, &UserSuggestionView::showTheRest, Qt::QueuedConnection);
    }
    horizontalScrollBar()->setValue(0);
}

void UserSuggestionView::showInCell(int i) {
    const model::User& user = users_.at(i);
    QListWidgetItem* item = this->item(i);
    auto* cell = qobject_cast<UserSuggestionCellView*>(itemWidget(item));
    if (!cell) {
        cell = new UserSuggestionCellView;
        setItemWidget(item, cell);
    }
    cell->configure(user);
    item->setSizeHint(QSize(cell->preferredWidth(), kHeight - 8));
}

void UserSuggestionView::showTheRest() {
    restPending_ = false;
    for (; shown_ < users_.size() && shown_ < count(); ++shown_)
        showInCell(shown_);
}

void UserSuggestionView::clearSuggestions() {
    users_.clear();
    shown_ = 0;
    start_ = -1;
    length_ = 0;
    clear();
}

void UserSuggestionView::setColors(const QColor& background, const QColor& text, const QColor& secondary) {
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Highlight, secondary);
    setPalette(p);
    // The cells' labels take their colour from this sheet too: a sheet would take their palettes back.
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; } QListWidget::item { background: %1; "
                                 "color: %2; border-radius: 4px; } QLabel { color: %3; background: transparent; }")
                      .arg(background.name(QColor::HexArgb), text.name(), text.name(QColor::HexArgb)));
}

} // namespace nuvra::compose_screens
