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
    clear();
    for (const model::User& user : users) {
        // The item's text is what a screen reader reads; the cell draws the user.
        auto* item = new QListWidgetItem(this);
        item->setData(Qt::AccessibleTextRole, user.name() + QStringLiteral(" @") + user.screenName());
        auto* cell = new UserSuggestionCellView;
        cell->configure(user);
        cell->setTextColor(textColor_);
        item->setSizeHint(QSize(cell->preferredWidth(), kHeight - 8));
        setItemWidget(item, cell);
    }
    horizontalScrollBar()->setValue(0);
}

void UserSuggestionView::clearSuggestions() {
    users_.clear();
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
    textColor_ = text;
    for (int i = 0; i < count(); ++i)
        if (auto* cell = qobject_cast<UserSuggestionCellView*>(itemWidget(item(i))))
            cell->setTextColor(text);
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; } QListWidget::item { background: %1; "
                                 "color: %2; border-radius: 4px; }")
                      .arg(background.name(QColor::HexArgb), text.name()));
}

} // namespace nuvra::compose_screens
