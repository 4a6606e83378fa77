/*
 * Builds the frame shared by the edit forms: a bar over a scrolling column of rows. A subclass
 * fills the column through addRow and addSpacing and supplies save(), which the "Save" button
 * runs. The subclass then turns the spinner on with setSaving and ends with either dismiss or
 * showSaveFailure. Theme colours are applied to each part in onThemeChange.
 */
#include "users/FormSheet.h"

#include "kit/Alerts.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "kit/PlainTextLabel.h"
#include "kit/FocusRing.h"

#include <QDialog>
#include <QHBoxLayout>

namespace nuvra::users {

FormSheet::FormSheet(const QString& title, QWidget* parent)
    : QWidget(parent),
      bar_(new QWidget(this)),
      cancel_(new QPushButton(tr("Cancel"), bar_)),
      title_(new kit::PlainTextLabel(title, bar_)), // a user's name over their lists
      save_(new QPushButton(tr("Save"), bar_)),
      saving_(new kit::ActivityIndicator(bar_)),
      scroll_(new QScrollArea(this)),
      content_(new QWidget),
      rows_(new QVBoxLayout(content_)) {
    kit::NavigationItem::of(this)->setTitle(title);
    setAccessibleName(title);
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->addWidget(cancel_);
    bar->addStretch();
    bar->addWidget(title_);
    bar->addStretch();
    bar->addWidget(save_);
    bar->addWidget(saving_);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    cancel_->setFlat(true);
    save_->setFlat(true);
    kit::FocusRing::attach(cancel_);
    kit::FocusRing::attach(save_);
    save_->setDefault(true);
    saving_->hide();
    connect(cancel_, &QPushButton::clicked, this, &FormSheet::dismiss);
    // The click is resolved to the subclass's save() when it happens, so it can be connected here
    // before the subclass exists.
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    rows_->setContentsMargins(0, 12, 0, 12);
    rows_->setSpacing(1);
    // This stretch stays the last item of the column and pushes the rows to the top; addRow and
    // addSpacing count on it being there.
    rows_->addStretch();
    // The scroll area takes ownership of content_, which was made without a parent.
    scroll_->setWidget(content_);
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    layout->addWidget(scroll_, 1);
    // Comes last because onThemeChange uses the bar, the title, the buttons, the spinner and the
    // content.
    registerForThemeChanges();
}

// Inserts before the closing stretch: with only the stretch there, count is 1 and the row goes to
// index 0; the next finds 2 and goes to index 1.
void FormSheet::addRow(QWidget* row) {
    rows_->insertWidget(rows_->count() - 1, row);
}

void FormSheet::addSpacing(int points) {
    rows_->insertSpacing(rows_->count() - 1, points);
}

// "Save" and the spinner sit side by side in the bar and are shown in turn; isSaving() reads the
// spinner's visibility, so no separate flag is kept.
void FormSheet::setSaving(bool saving) {
    save_->setVisible(!saving);
    saving_->setVisible(saving);
    if (saving)
        saving_->startAnimating();
    else
        saving_->stopAnimating();
}

// Only a dialog around the form is closed as a whole. In any other window just the form closes, so
// the window hosting it stays open.
void FormSheet::dismiss() {
    QWidget* top = window();
    if (top != this && qobject_cast<QDialog*>(top))
        top->close();
    else
        close();
}

// Of the service's errors only a urlResponseError is asked for its message; any other failure
// gives an empty string.
QString FormSheet::serviceMessage(const api::RequestError& error) {
    if (const api::TwitterError* twitter = error.twitterError())
        if (twitter->kind.type() == api::TwitterError::ErrorKind::Type::urlResponseError)
            return twitter->kind.errorMessage().value_or(QString());
    return {};
}

// The bar is restored first, so the user can try again once the alert is gone.
void FormSheet::showSaveFailure(const QString& title, const api::RequestError& error) {
    setSaving(false);
    kit::showAlert(this, title, serviceMessage(error), {{tr("Ok"), kit::AlertActionStyle::Default, {}}});
}

void FormSheet::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.secondaryBackground(), tint);
    content_->setAutoFillBackground(true);
    kit::setPaletteColors(content_, {{QPalette::Window, theme.secondaryBackground()}});
    bar_->setAutoFillBackground(true);
    kit::setPaletteColors(
        bar_, {{QPalette::Window, theme.toolbarBackground()}, {QPalette::WindowText, theme.primaryTextColor()}});
    kit::setPaletteColors(title_, {{QPalette::WindowText, theme.primaryTextColor()}});
    for (QPushButton* button : {cancel_, save_})
        kit::setPaletteColors(button, {{QPalette::ButtonText, tint}});
    saving_->setColor(theme.secondaryTextColor());
}

} // namespace nuvra::users
