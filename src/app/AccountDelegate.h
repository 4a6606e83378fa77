#pragma once

#include "model/Account.h"

namespace nuvra::app {

// What a main window's screens ask of the window about accounts: add one through sign-in, show
// another, or remove one after asking. The main window's scene implements it; screens hold it
// weakly (a QPointer to the QObject that implements it) and never act on accounts themselves.
class AccountDelegate {
public:
    virtual ~AccountDelegate() = default;
    virtual void addAccount() = 0;
    virtual void switchAccount(const nuvra::model::Account& account) = 0;
    virtual void removeAccount(const nuvra::model::Account& account) = 0;
};

} // namespace nuvra::app
