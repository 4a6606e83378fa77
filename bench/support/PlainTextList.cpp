#include "support/PlainTextList.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

QFont plainFont() {
    QFont font = QApplication::font();
    font.setPixelSize(17);
    return font;
}

} // namespace

void PlainTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::WrapText;
    option->font = plainFont();
}

QSize PlainTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect bounds = QFontMetrics(plainFont())
                             .boundingRect(QRect(0, 0, width_ - 24, 100000), Qt::TextWordWrap, index.data().toString());
    return QSize(option.rect.width(), bounds.height() + 24);
}

PlainTextList::PlainTextList(const QStringList& texts, QSize viewport) : delegate(viewport.width()) {
    for (const QString& text : texts)
        model.appendRow(new QStandardItem(text));
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.setWordWrap(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(viewport);
    view.show();
    view.doItemsLayout();
    QCoreApplication::processEvents();
}
