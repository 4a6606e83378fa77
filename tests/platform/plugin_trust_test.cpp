#include "platform/PluginTrust.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
