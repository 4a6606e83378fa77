#pragma once

#include <QListView>
#include <QSize>
#include <QStandardItemModel>
#include <QStringList>
#include <QStyledItemDelegate>

// Wraps each row's text in a 17 px font, 24 px of padding around it.
class PlainTextDelegate : public QStyledItemDelegate {
public:
    explicit PlainTextDelegate(int width) : width_(width) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int width_;
};

// The plain side the scrolling benches hold the column against: a shown QListView of the texts,
// scrolled per pixel, with every row's size computed up front.
struct PlainTextList {
    PlainTextList(const QStringList& texts, QSize viewport);
    QStandardItemModel model;
    PlainTextDelegate delegate;
    QListView view;
};
