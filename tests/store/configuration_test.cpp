#include "StoreFixture.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

using namespace storetest;

namespace {

[[maybe_unused]] ObjectSchema lateClass() {
    return ObjectSchema(QStringLiteral("Late"), {Property::text(QStringLiteral("id"))}, QStringLiteral("id"));
}

Configuration configurationIn(const QTemporaryDir& dir, const QString& name) {
    Configuration configuration;
    configuration.path = dir.filePath(name);
    configuration.schemaVersion = 1;
    configuration.classes = testClasses();
    return configuration;
}

// Everything that configures the default store runs in a child process: a configured store is
// for the life of the process.
class DeclaredClassesDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // The child runs the test again from the start and dies without destructors: it removes its
    // own folder before it ends.
    [[noreturn]] void exitRemovingFolder(int code) {
        dir.remove();
        std::_Exit(code);
    }
    QTemporaryDir dir;
};

TEST_F(DeclaredClassesDeathTest, AClassDeclaredAfterTheStoreIsConfiguredIsCaughtWhereItIsDeclared) {
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "an assertion of debug builds";
#else
    EXPECT_DEATH(
        {
            Realm::setDefaultConfiguration(configurationIn(dir, QStringLiteral("late.realm")));
            // Configuring reads nothing from the folder, and the declaration kills the child.
            dir.remove();
            declareClass(lateClass());
        },
        "Late is declared after the store was configured");
#endif
}

TEST_F(DeclaredClassesDeathTest, TheConfiguredClassesMayBeDeclaredAndTheStoreOpensOnEveryThread) {
    EXPECT_EXIT(
        {
            Realm::setDefaultConfiguration(configurationIn(dir, QStringLiteral("listed.realm")));
            // Declaring a listed class (as a model's accessor does on first use) is fine.
            declareClass(*cls(QStringLiteral("Account")));
            if (!Realm::openDefault())
                exitRemovingFolder(2);
            bool openedElsewhere = false;
            std::thread other([&] { openedElsewhere = Realm::openDefault() != nullptr; });
            other.join();
            exitRemovingFolder(openedElsewhere && declaredClass(QStringLiteral("Account")) ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(StoreConfiguration, AConfigurationListingNoClassesDoesNotOpen) {
    QTemporaryDir dir;
    Configuration configuration = configurationIn(dir, QStringLiteral("empty.realm"));
    configuration.classes.clear();
    StoreError error;
    EXPECT_FALSE(Realm::open(configuration, &error));
    EXPECT_EQ(error.kind, StoreError::Kind::Schema);
}

// The list is the schema, not its order: the same classes listed in another order open the file
// as it is, with no migration.
TEST(StoreConfiguration, TheOrderOfTheListChangesNothingInTheFile) {
    QTemporaryDir dir;
    Configuration configuration = configurationIn(dir, QStringLiteral("order.realm"));
    bool migrated = false;
    configuration.migration = [&](Migration&, quint64) { migrated = true; };
    {
        RealmRef realm = Realm::open(configuration);
        ASSERT_TRUE(realm);
        ASSERT_FALSE(realm->safeWrite([&] { realm->add(makeStatus(QStringLiteral("a"), 1, QStringLiteral("kept"))); }));
    }
    std::reverse(configuration.classes.begin(), configuration.classes.end());
    StoreError error;
    RealmRef reopened = Realm::open(configuration, &error);
    ASSERT_TRUE(reopened) << error.message.toStdString();
    EXPECT_FALSE(migrated);
    EXPECT_EQ(reopened->objects(QStringLiteral("Status")).first().string(u"text"), QStringLiteral("kept"));
}

} // namespace
