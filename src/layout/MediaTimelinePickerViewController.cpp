/*
 * Builds a dialog with one button per media timeline and reports the chosen one through a
 * callback. The constructor reads the account's lists and searches once, so later changes to them
 * do not appear in an open dialog. Each button carries its own column type, and clicking it leads
 * through choose, which calls back and then accepts. Cancel rejects without a callback.
 */
#include "layout/MediaTimelinePickerViewController.h"

#include "model/AccountRows.h"
#include "model/StoreAccess.h"
#include "kit/Icons.h"
#include "kit/PaletteColors.h"
#include "status/StatusFonts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nuvra::layout {

using model::ColumnType;
using model::MediaTimeline;

MediaTimelinePickerViewController::MediaTimelinePickerViewController(
    const model::Account& account, std::function<void(const ColumnType&)> didConfigure, QWidget* parent)
    : QDialog(parent), didConfigure_(std::move(didConfigure)), cancelButton_(new QPushButton(tr("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Media Timeline"));
    setAccessibleName(QStringLiteral("Media Timeline"));
    setWindowModality(Qt::WindowModal);
    resize(360, 420);

    // Created without a parent; the scroll area takes ownership in setWidget below.
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setSpacing(2);
    // Both helpers capture the constructor's local variables by reference, so they may be used
    // only while it runs.
    const auto addHeader = [&](const QString& title) {
        auto* header = new QLabel(title, content);
        header->setFont(status::systemFont(13, QFont::DemiBold));
        header->setContentsMargins(8, 12, 8, 4);
        rows->addWidget(header);
    };
    const auto addChoice = [&](const QString& title, const QString& icon, const ColumnType& type) {
        auto* choice = new QPushButton(kit::Icons::icon(icon), title, content);
        choice->setFlat(true);
        choice->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; }"));
        // The type is captured by value, as the click comes long after the loop variable and the
        // argument are gone.
        connect(choice, &QPushButton::clicked, this, [this, type] { choose(type); });
        rows->addWidget(choice);
        // Headers are not recorded, so indexes count choices alone: with two lists and one search,
        // 0 is the home timeline, 1 and 2 are the lists and 3 is the search.
        choices_.append(choice);
    };

    // Added outside the store block, so the home timeline is on offer even when the store cannot
    // be opened.
    addChoice(QStringLiteral("Home Timeline"), QStringLiteral("rectangle.stack"),
              ColumnType::ofMediaTimeline(MediaTimeline::homeTimeline()));
    if (const store::RealmRef realm = model::openStore()) {
        const auto lists = model::AccountLists::getOrCreate(*realm, account.id()).lists();
        // A section without rows gets no header.
        if (!lists.isEmpty())
            addHeader(QStringLiteral("Lists"));
        for (const model::TwitterList& list : lists)
            addChoice(list.name(), QStringLiteral("list.triangle"),
                      ColumnType::ofMediaTimeline(MediaTimeline::ofList(list)));
        const auto searches = model::AccountSavedSearches::getOrCreate(*realm, account.id()).searches();
        if (!searches.isEmpty())
            addHeader(QStringLiteral("Saved Searches"));
        for (const model::TwitterSavedSearch& search : searches)
            addChoice(search.name(), QStringLiteral("magnifyingglass"),
                      ColumnType::ofMediaTimeline(MediaTimeline::ofSavedSearch(search)));
    }
    // The stretch takes up spare height, which keeps a short set of rows at the top.
    rows->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    // Lets the content follow the dialog's width; otherwise it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(cancelButton_, QDialogButtonBox::RejectRole);
    // Adding the button with a reject role does not close the dialog by itself, so its click is
    // connected here.
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    registerForThemeChanges();
}

void MediaTimelinePickerViewController::choose(const ColumnType& type) {
    // The choice outlives the store rows it came from: the column gets its own copy when written.
    if (didConfigure_)
        didConfigure_(type);
    accept();
}

void MediaTimelinePickerViewController::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    // Window and Base get the same colour so that the dialog and its scrolled area look like one
    // surface. Headers draw with WindowText and the flat choices with ButtonText, so both roles
    // are set.
    kit::setPaletteColors(this, {{QPalette::Window, theme.secondaryBackground()},
                                 {QPalette::Base, theme.secondaryBackground()},
                                 {QPalette::WindowText, theme.primaryTextColor()},
                                 {QPalette::ButtonText, theme.primaryTextColor()}});
}

} // namespace nuvra::layout
