// Reads every source file's includes and checks them against the order of the libraries: a library
// includes only itself and the libraries before it; screen folders include each other's delegate
// interfaces only; the engine libraries include nothing from Qt Gui or Widgets; the bridge plug-in
// includes nothing of ours.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct LayerRules {
    QStringList order;    // libraries, earliest first
    QStringList screens;  // peers: only "…Delegate.h" of one another
    QStringList engine;   // no Qt Gui or Widgets
    QStringList forbiddenQtHeaderFolders;
};

struct Violation {
    QString file;
    int line = 0;
    QString include;
    QString why;
};

// The library a path below src/ belongs to: the longest folder of the order that holds it, "bridge"
// for the plug-in, or empty for the application's entry point.
QString libraryOf(const QString& relativePath, const QStringList& order) {
    QString best;
    for (const QString& folder : order) {
        if (relativePath.startsWith(folder + QLatin1Char('/')) && folder.size() > best.size())
            best = folder;
    }
    if (best.isEmpty() && relativePath.startsWith(QLatin1String("bridge/")))
        return QStringLiteral("bridge");
    return best;
}

bool isQtGuiOrWidgetsHeader(const QString& header, const QStringList& folders) {
    const QString name = header.section(QLatin1Char('/'), -1);
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + name))
            return true;
    }
    return false;
}

std::vector<Violation> checkTree(const QString& srcRoot, const LayerRules& rules) {
    static const QRegularExpression projectInclude(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    static const QRegularExpression systemInclude(QStringLiteral(R"re(^\s*#\s*include\s+<([^>]+)>)re"));
    std::vector<Violation> violations;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        const QString from = libraryOf(relative, rules.order);
        const qsizetype fromIndex = rules.order.indexOf(from);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            if (const auto match = systemInclude.match(line); match.hasMatch()) {
                if (rules.engine.contains(from) && isQtGuiOrWidgetsHeader(match.captured(1), rules.forbiddenQtHeaderFolders))
                    violations.push_back({relative, lineNumber, match.captured(1), QStringLiteral("engine library includes Qt Gui or Widgets")});
                continue;
            }
            const auto match = projectInclude.match(line);
            if (!match.hasMatch() || !match.captured(1).contains(QLatin1Char('/')))
                continue;  // a header of the same folder
            const QString included = match.captured(1);
            const QString to = libraryOf(included, rules.order);
            if (to.isEmpty())
                continue;  // not one of ours (e.g. a generated or third-party path)
            if (from == QLatin1String("bridge")) {
                violations.push_back({relative, lineNumber, included, QStringLiteral("the bridge plug-in links Qt only")});
                continue;
            }
            if (from.isEmpty() || to == from)
                continue;  // the application entry point may include anything
            if (rules.screens.contains(from) && rules.screens.contains(to)) {
                if (!included.endsWith(QLatin1String("Delegate.h")))
                    violations.push_back({relative, lineNumber, included, QStringLiteral("a screen includes another screen's view")});
                continue;
            }
            if (rules.order.indexOf(to) > fromIndex)
                violations.push_back({relative, lineNumber, included, QStringLiteral("%1 comes after %2").arg(to, from)});
        }
    }
    return violations;
}

LayerRules projectRules() {
    const auto split = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char(','), Qt::SkipEmptyParts); };
    return {split(NUVRA_LIBRARY_ORDER), split(NUVRA_SCREEN_LIBRARIES), split(NUVRA_ENGINE_LIBRARIES),
            {QString::fromUtf8(NUVRA_QT_WIDGETS_HEADERS), QString::fromUtf8(NUVRA_QT_GUI_HEADERS)}};
}

std::string describe(const std::vector<Violation>& violations) {
    QString text;
    for (const Violation& v : violations)
        text += QStringLiteral("%1:%2 includes %3: %4\n").arg(v.file).arg(v.line).arg(v.include, v.why);
    return text.toStdString();
}

TEST(IncludeOrder, TheTreeFollowsTheLibraryOrder) {
    const QString src = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR")) + QStringLiteral("/src");
    ASSERT_TRUE(QFileInfo::exists(src));
    const auto violations = checkTree(src, projectRules());
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

// The checker itself, on a small tree: each row is one file with one include.
TEST(IncludeOrder, CatchesIncludesAgainstTheOrder) {
    struct Case {
        const char* file;
        const char* include;
        bool allowed;
    };
    const Case cases[] = {
        {"model/Status.h", "#include \"store/Results.h\"", true},
        {"store/Results.h", "#include \"model/Status.h\"", false},
        {"platform/Keychain.h", "#include \"platform/ui/TableView.h\"", false},
        {"platform/ui/TableView.h", "#include \"platform/MainThread.h\"", true},
        {"detail/StatusDetailView.h", "#include \"users/ProfileViewDelegate.h\"", true},
        {"detail/StatusDetailView.h", "#include \"users/ProfileView.h\"", false},
        {"layout/ColumnFactory.cpp", "#include \"users/ProfileView.h\"", true},
        {"status/StatusCell.h", "#include \"layout/ColumnStrip.h\"", false},
        {"app/shell/MainScene.cpp", "#include \"layout/MainViewController.h\"", true},
        {"layout/Strip.cpp", "#include \"app/shell/MainScene.h\"", false},
        {"app/Theme.h", "#include \"app/shell/MainScene.h\"", false},
        {"bridge/Duskport.cpp", "#include \"platform/MainThread.h\"", false},
        {"store/Core.cpp", "#include <QWidget>", false},
        {"store/Core.cpp", "#include <QString>", true},
        {"status/StatusCell.h", "#include <QWidget>", true},
        {"main.cpp", "#include \"app/shell/Launch.h\"", true},
    };
    LayerRules rules = projectRules();
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("// fixture\n") + c.include + "\n");
        file.close();
        const auto violations = checkTree(dir.path(), rules);
        EXPECT_EQ(violations.empty(), c.allowed) << c.file << " " << c.include << "\n" << describe(violations);
    }
}

}  // namespace
