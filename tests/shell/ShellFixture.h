#pragma once

#include "support/EventLoopWaits.h"

// A fresh home for the application in a temporary folder, set up before anything reads a setting,
// and the application launched in-process against the local service.
#include "shell/LoginViewController.h"
#include "shell/MainSceneDelegate.h"
#include "shell/SceneSessions.h"
#include "shell/ShellApplication.h"
#include "support/ServiceClientSetup.h"
#include "support/ServiceProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace shelltest {

// Points the XDG folders into a new temporary folder. Call before the first setting is read.
inline QTemporaryDir* makeTemporaryHome() {
    auto* home = new QTemporaryDir();
    for (const char* name : {"config", "data", "cache", "runtime"})
        QDir(home->path()).mkpath(QString::fromLatin1(name));
    qputenv("XDG_CONFIG_HOME", QDir(home->path()).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(home->path()).filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", QDir(home->path()).filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", QDir(home->path()).filePath(QStringLiteral("runtime")).toLocal8Bit());
    qputenv("NUVRA_REDUCED_MOTION", "1");
    return home;
}

// One home for the whole test program, made on first use and removed when the program ends.
inline QTemporaryDir* programHome() {
    static std::unique_ptr<QTemporaryDir> home(makeTemporaryHome());
    return home.get();
}

inline QString pluginPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../plugins/libDuskport.so"));
}

// Signs in through the welcome screen where the window shows it (the service approves at once);
// true once the window shows an account.
inline bool signInThroughWelcomeScreen(nuvra::shell::MainSceneDelegate* scene) {
    if (scene->showsSignIn()) {
        auto* login = qobject_cast<nuvra::shell::LoginViewController*>(scene->window()->rootViewController());
        if (!login || !waitFor([&] { return login->signInButton()->isVisible(); }))
            return false;
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    }
    return waitFor([&] { return !scene->accountId().isEmpty(); });
}

} // namespace shelltest
