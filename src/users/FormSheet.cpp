#include "users/FormSheet.h"

#include "app/FormTheming.h"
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
      form_(new kit::Form(this)) {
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
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    form_->setColumnMargins({0, 12, 0, 12});
    form_->setColumnSpacing(1);
    form_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    layout->addWidget(form_, 1);
    registerForThemeChanges();
}

void FormSheet::addRow(QWidget* row) {
    form_->addColumnRow(row);
}

void FormSheet::addSpacing(int points) {
    form_->addColumnSpacing(points);
}

void FormSheet::setSaving(bool saving) {
    save_->setVisible(!saving);
    saving_->setVisible(saving);
    if (saving)
        saving_->startAnimating();
    else
        saving_->stopAnimating();
}

void FormSheet::dismiss() {
    QWidget* top = window();
    if (top != this && qobject_cast<QDialog*>(top))
        top->close();
    else
        close();
}

QString FormSheet::serviceMessage(const api::RequestError& error) {
    if (const api::TwitterError* twitter = error.twitterError())
        if (twitter->kind.type() == api::TwitterError::ErrorKind::Type::urlResponseError)
            return twitter->kind.errorMessage().value_or(QString());
    return {};
}

void FormSheet::showSaveFailure(const QString& title, const api::RequestError& error) {
    setSaving(false);
    kit::showAlert(this, title, serviceMessage(error), {{tr("Ok"), kit::AlertActionStyle::Default, {}}});
}

void FormSheet::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.secondaryBackground(), tint);
    form_->setColors(app::formColors(theme, tint));
    bar_->setAutoFillBackground(true);
    kit::setPaletteColors(
        bar_, {{QPalette::Window, theme.toolbarBackground()}, {QPalette::WindowText, theme.primaryTextColor()}});
    kit::setPaletteColors(title_, {{QPalette::WindowText, theme.primaryTextColor()}});
    for (QPushButton* button : {cancel_, save_})
        kit::setPaletteColors(button, {{QPalette::ButtonText, tint}});
    saving_->setColor(theme.secondaryTextColor());
}

} // namespace nuvra::users
