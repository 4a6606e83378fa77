#include "platform/PluginTrust.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace nuvra::platform;

namespace {

// A plug-in is loaded only from a file and a folder that no one but their owner (this user or root)
// may write; a symbolic link is judged by what it points to.
TEST(PluginTrust, OnlyAFileAndFolderOthersCannotWriteAreTrusted) {
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                   QFileDevice::WriteUser | QFileDevice::ExeUser;
    constexpr QFileDevice::Permissions readable =
        ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    struct Case {
        const char* name;
        QFileDevice::Permissions file;
        QFileDevice::Permissions folder;
        bool link;
        bool trusted;
    };
    const Case cases[] = {
        {"the owner's alone", readable, readable, false, true},
        {"a file the group may write", readable | QFileDevice::WriteGroup, readable, false, false},
        {"a file anyone may write", readable | QFileDevice::WriteOther, readable, false, false},
        {"a folder anyone may write", readable, readable | QFileDevice::WriteGroup | QFileDevice::WriteOther, false,
         false},
        {"a link to a file the group may write", readable | QFileDevice::WriteGroup, readable, true, false},
        {"a link to the owner's file", readable, readable, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        const QString folder = top.filePath(QStringLiteral("plugins"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/libPlugin.so");
        QFile library(file);
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        library.close();
        ASSERT_TRUE(QFile::setPermissions(file, c.file));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        QString asked = file;
        if (c.link) {
            asked = top.filePath(QStringLiteral("libLinked.so"));
            ASSERT_TRUE(QFile::link(file, asked));
        }
        QString reason;
        EXPECT_EQ(isTrustedPluginFile(asked, &reason), c.trusted) << reason.toStdString();
        EXPECT_EQ(reason.isEmpty(), c.trusted);
    }

    QString reason;
    EXPECT_FALSE(isTrustedPluginFile(QStringLiteral("/nonexistent/libPlugin.so"), &reason));
    EXPECT_FALSE(reason.isEmpty());

    // Someone else's file, where this test may give one away.
    if (::geteuid() == 0) {
        QTemporaryDir top;
        const QString file = top.filePath(QStringLiteral("libPlugin.so"));
        QFile library(file);
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        library.close();
        ASSERT_TRUE(QFile::setPermissions(file, readable));
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 4242, 4242), 0);
        EXPECT_FALSE(isTrustedPluginFile(file, &reason));
        EXPECT_EQ(reason, QStringLiteral("the file belongs to another user"));
    }
}

// Whoever may write a folder above the plug-in's can put a folder of their own in its place: every
// folder up to the root is checked. A sticky folder anyone may write (as /tmp) is safe above the
// plug-in's, where no one else can move this user's folder, but is no place for the plug-in itself.
TEST(PluginTrust, EveryFolderUpToTheRootIsChecked) {
    struct Case {
        const char* name;
        mode_t parent;      // the folder holding the plug-ins' folder
        mode_t grandparent; // the one above that
        mode_t folder;      // the plug-ins' folder
        bool linkedFolder;  // the plug-in asked for through a link to its folder from a safe place
        bool trusted;
    };
    const Case cases[] = {
        {"every folder the owner's alone", 0755, 0755, 0755, false, true},
        {"a parent anyone may write", 0777, 0755, 0755, false, false},
        {"a parent the group may write", 0775, 0755, 0755, false, false},
        {"a grandparent anyone may write", 0755, 0777, 0755, false, false},
        {"a sticky parent anyone may write", 01777, 0755, 0755, false, true},
        {"the plug-ins' folder sticky and anyone may write it", 0755, 0755, 01777, false, false},
        {"a link to a folder whose parent anyone may write", 0777, 0755, 0755, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        const QString grandparent = top.filePath(QStringLiteral("grand"));
        const QString parent = grandparent + QStringLiteral("/par");
        const QString folder = parent + QStringLiteral("/plugins");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/libPlugin.so");
        QFile library(file);
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        library.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), c.parent), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(grandparent).constData(), c.grandparent), 0);
        QString asked = file;
        if (c.linkedFolder) {
            const QString link = top.filePath(QStringLiteral("plugins"));
            ASSERT_TRUE(QFile::link(folder, link));
            asked = link + QStringLiteral("/libPlugin.so");
        }
        QString reason;
        EXPECT_EQ(isTrustedPluginFile(asked, &reason), c.trusted) << reason.toStdString();
        EXPECT_EQ(reason.isEmpty(), c.trusted);
    }

    // A folder above that belongs to someone else, where this test may give one away.
    if (::geteuid() == 0) {
        QTemporaryDir top;
        const QString parent = top.filePath(QStringLiteral("par"));
        const QString folder = parent + QStringLiteral("/plugins");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/libPlugin.so");
        QFile library(file);
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        library.close();
        ASSERT_EQ(::chown(QFile::encodeName(parent).constData(), 4242, 4242), 0);
        QString reason;
        EXPECT_FALSE(isTrustedPluginFile(file, &reason));
        EXPECT_EQ(reason, QStringLiteral("the folder %1 above it belongs to another user").arg(parent));
    }
}

} // namespace
