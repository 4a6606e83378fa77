#include "layout/AccountChooser.h"

#include "model/StoreAccess.h"

#include <QMenu>
#include <QWidget>

namespace nuvra::layout {

QMenu* showAccountSelector(QWidget* anchor, const model::Account& current,
                           std::function<AccountDelegate*()> delegateOf) {
    auto* menu = new QMenu(anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QObject::tr("Accounts"));
    QMenu* removeMenu = nullptr;
    if (const store::RealmRef realm = model::openStore()) {
        const store::Results accounts = realm->objects(QString::fromLatin1(model::Account::className));
        removeMenu = new QMenu(QObject::tr("Remove Account"), menu);
        for (qsizetype i = 0; i < accounts.count(); ++i) {
            const model::Account account(accounts.at(i));
            const QString title = account.name() + QStringLiteral("  @") + account.screenName();
            QAction* choose = menu->addAction(title);
            choose->setCheckable(true);
            choose->setChecked(account.id() == current.id());
            QObject::connect(choose, &QAction::triggered, menu, [delegateOf, account] {
                if (AccountDelegate* delegate = delegateOf())
                    delegate->switchAccount(account);
            });
            QAction* remove = removeMenu->addAction(title);
            QObject::connect(remove, &QAction::triggered, menu, [delegateOf, account] {
                if (AccountDelegate* delegate = delegateOf())
                    delegate->removeAccount(account);
            });
        }
        menu->addSeparator();
    }
    QAction* add = menu->addAction(QObject::tr("Add Account"));
    QObject::connect(add, &QAction::triggered, menu, [delegateOf] {
        if (AccountDelegate* delegate = delegateOf())
            delegate->addAccount();
    });
    if (removeMenu && !removeMenu->isEmpty())
        menu->addMenu(removeMenu);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
    return menu;
}

}  // namespace nuvra::layout
