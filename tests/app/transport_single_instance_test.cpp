#include "api/TwitterClient.h"
#include "app/SingleInstance.h"
#include "platform/NotificationCenter.h"
#include "support/EventLoopWaits.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace nuvra::api;
using namespace nuvra::app;

// A second launch hands its callback URL to the running instance, which gives it to the sign-in.
TEST(SingleInstance, SecondLaunchForwardsTheCallbackToTheRunningInstance) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("instance"));
    EXPECT_FALSE(SingleInstance::forwardToRunningInstance(name, {}, 200));

    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    SingleInstance second(name);
    EXPECT_FALSE(second.listen());

    QList<QUrl> delivered;
    auto observation = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
        TwitterClient::kAuthCallbackNotification, [&](const nuvra::platform::Notification& notification) {
            delivered.append(notification.userInfo.value(TwitterClient::kAuthCallbackURLKey).toUrl());
        });
    QObject::connect(&running, &SingleInstance::urlsReceived, [](const QList<QUrl>& urls) {
        for (const QUrl& url : urls)
            handleOpenedUrl(url);
    });

    const QUrl callback(QStringLiteral("nuvra-auth://?oauth_token=abc&oauth_verifier=x%2By"));
    const QStringList arguments{QStringLiteral("Nuvra"), callback.toString(), QStringLiteral("--flag"),
                                QStringLiteral("https://example.com/")};
    const QList<QUrl> urls = SingleInstance::urlsFromArguments(arguments);
    ASSERT_EQ(urls, QList<QUrl>{callback});
    ASSERT_TRUE(SingleInstance::forwardToRunningInstance(name, urls));
    ASSERT_TRUE(waitFor([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(delivered, QList<QUrl>{callback});

    // A plain second start still reaches the instance (it raises its window).
    QSignalSpy spy(&running, &SingleInstance::urlsReceived);
    ASSERT_TRUE(SingleInstance::forwardToRunningInstance(name, {}));
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    EXPECT_TRUE(spy.first().first().value<QList<QUrl>>().isEmpty());
}

TEST(SingleInstance, TakesOverASocketLeftBehind) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("instance"));
    QFile leftover(name);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SingleInstance instance(name);
    EXPECT_TRUE(instance.listen());
    EXPECT_TRUE(SingleInstance::forwardToRunningInstance(name, {}));
}

// The desktop entry's actions start the program with "--shortcut-item=TYPE"; only plain names pass,
// and a second launch hands them over after its URLs.
TEST(SingleInstance, ShortcutItemsComeFromTheArgumentsAndReachTheRunningInstance) {
    const QStringList arguments{QStringLiteral("Nuvra"),
                                QStringLiteral("--shortcut-item=TweetAction"),
                                QStringLiteral("--shortcut-item="),
                                QStringLiteral("--shortcut-item=../../etc"),
                                QStringLiteral("--shortcut-item=Search Action"),
                                QStringLiteral("nuvra://switch-account/12"),
                                QStringLiteral("--shortcut-item=SearchAction")};
    const QStringList types = SingleInstance::shortcutItemsFromArguments(arguments);
    EXPECT_EQ(types, (QStringList{QStringLiteral("TweetAction"), QStringLiteral("SearchAction")}));

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("instance"));
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy urls(&running, &SingleInstance::urlsReceived);
    QSignalSpy shortcuts(&running, &SingleInstance::shortcutItemsReceived);
    ASSERT_TRUE(SingleInstance::forwardToRunningInstance(name, SingleInstance::urlsFromArguments(arguments), types));
    ASSERT_TRUE(waitFor([&] { return shortcuts.count() == 1; }));
    ASSERT_EQ(urls.count(), 1);
    EXPECT_EQ(urls.first().first().value<QList<QUrl>>(),
              QList<QUrl>{QUrl(QStringLiteral("nuvra://switch-account/12"))});
    EXPECT_EQ(shortcuts.first().first().toStringList(), types);
}

// Two homes, two instances: the socket is keyed by the configuration folder, and without the
// desktop's runtime folder it lives in a folder only this user can enter.
TEST(SingleInstance, TheSocketIsKeyedByTheConfigurationFolderInAPrivateFolder) {
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir first, second;
    qputenv("XDG_CONFIG_HOME", first.path().toUtf8());
    const QString firstName = SingleInstance::defaultServerName();
    qputenv("XDG_CONFIG_HOME", second.path().toUtf8());
    const QString secondName = SingleInstance::defaultServerName();
    EXPECT_NE(firstName, secondName);

    qunsetenv("XDG_RUNTIME_DIR");
    const QFileInfo folder(QFileInfo(SingleInstance::defaultServerName()).absolutePath());
    EXPECT_TRUE(folder.isDir());
    EXPECT_EQ(folder.ownerId(), ::getuid());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup |
                                      QFileDevice::ExeOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}
