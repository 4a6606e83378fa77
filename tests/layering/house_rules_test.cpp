// Two rules of the house over src/. The shape of each folder inside: a file (a header with its .cpp) that lists the folder's
// classes, such as a registry of every model class or a factory of every widget's accessibility,
// must not also be the helper those classes include, or the folder's includes run both ways through
// it. A file that three or more files of its own folder include, and that includes each of them
// back, is such a file: its helper belongs in a file of its own, below the classes. And one name
// for one notification: the text of a notification's name (a constant posted or observed on the
// notification centre, or named …Notification) is spelled once in the code, and no post or
// observation spells a name in place. The plug-ins, which include nothing of ours, may spell a name
// again.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int kMostFilesIncludedBothWays = 2;

struct RegistryFault {
    QString unit;
    QStringList includedBothWays;
};

// A file's unit: its path below src/ without the extension ("model/Status" for Status.h and .cpp).
QString unitOf(const QString& relativePath) {
    return relativePath.left(relativePath.lastIndexOf(QLatin1Char('.')));
}

// For each unit, the units of its own folder it includes.
QHash<QString, QSet<QString>> includesWithinFolders(const QString& srcRoot) {
    static const QRegularExpression kProjectInclude(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)\.h")re"));
    QHash<QString, QSet<QString>> includes;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        const QString folder = relative.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
        const QString unit = unitOf(relative);
        QFile file(root.filePath(relative));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const auto match = kProjectInclude.match(QString::fromUtf8(file.readLine()));
            if (match.hasMatch() && match.captured(1).startsWith(folder) && match.captured(1) != unit)
                includes[unit].insert(match.captured(1));
        }
    }
    return includes;
}

std::vector<RegistryFault> checkRegistriesServeNoHelper(const QString& srcRoot) {
    const auto includes = includesWithinFolders(srcRoot);
    std::vector<RegistryFault> violations;
    for (auto it = includes.begin(); it != includes.end(); ++it) {
        QStringList bothWays;
        for (const QString& included : it.value())
            if (includes.value(included).contains(it.key()))
                bothWays << included;
        if (bothWays.size() > kMostFilesIncludedBothWays) {
            bothWays.sort();
            violations.push_back({it.key(), bothWays});
        }
    }
    return violations;
}

std::string describeRegistryFaults(const std::vector<RegistryFault>& violations) {
    QString text;
    for (const RegistryFault& v : violations)
        text += QStringLiteral("%1 includes and is included by %2: split its helper from its list\n")
                    .arg(v.unit, v.includedBothWays.join(QStringLiteral(", ")));
    return text.toStdString();
}

const QStringList kPlugInFolders = {QStringLiteral("bridge"), QStringLiteral("video"), QStringLiteral("video_tools")};

struct NameFault {
    QString text;
    QStringList files;
};

// A file's code with comments taken out and every run of white space made one space, so a call
// that spans lines reads as one.
QString flatCode(const QString& path) {
    // A literal is matched whole first, so an address's "//" in it starts no comment.
    static const QRegularExpression kLiteralOrComment(QStringLiteral(R"re(("(?:[^"\\]|\\.)*")|//[^\n]*)re"));
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QString code;
    qsizetype from = 0;
    for (auto m = kLiteralOrComment.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        code += text.mid(from, match.capturedStart() - from) + match.captured(1);
        from = match.capturedEnd();
    }
    code += text.mid(from);
    return code.replace(kSpace, QStringLiteral(" "));
}

std::vector<NameFault> checkNotificationNamesSpelledOnce(const QString& srcRoot) {
    static const QRegularExpression kConstant(QStringLiteral(
        R"re(\b(k[A-Z]\w*) ?(?:= ?|\{ ?|\( ?)(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1)?\(? ?"([^"]+)")re"));
    static const QRegularExpression kNameUsed(
        QStringLiteral(R"re((?:\.post|addObserver)\( ?(?:QString\( ?)?(?:[\w:]+::)?(k[A-Z]\w*))re"));
    static const QRegularExpression kNameInPlace(
        QStringLiteral(R"re((?:\.post|addObserver)\( ?(?:QStringLiteral|QLatin1String|QString)\( ?"([^"]+)")re"));
    static const QRegularExpression kLiteral(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QHash<QString, QStringList> constantsOfText; // text -> constant names
    QHash<QString, QStringList> filesOfLiteral;  // text -> a file per literal spelled
    QSet<QString> usedAsName;
    std::vector<NameFault> violations;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (kPlugInFolders.contains(relative.section(QLatin1Char('/'), 0, 0)))
            continue;
        const QString code = flatCode(root.filePath(relative));
        for (auto m = kConstant.globalMatch(code); m.hasNext();) {
            const auto match = m.next();
            constantsOfText[match.captured(2)] << match.captured(1);
        }
        for (auto m = kNameUsed.globalMatch(code); m.hasNext();)
            usedAsName.insert(m.next().captured(1));
        for (auto m = kNameInPlace.globalMatch(code); m.hasNext();)
            violations.push_back({m.next().captured(1), {relative + QStringLiteral(" (spelled in place)")}});
        for (auto m = kLiteral.globalMatch(code); m.hasNext();)
            filesOfLiteral[m.next().captured(1)] << relative;
    }
    for (auto it = constantsOfText.begin(); it != constantsOfText.end(); ++it) {
        const bool isName = std::any_of(it.value().begin(), it.value().end(), [&](const QString& constant) {
            return constant.endsWith(QLatin1String("Notification")) || usedAsName.contains(constant);
        });
        if (isName && filesOfLiteral.value(it.key()).size() > 1) {
            QStringList files = filesOfLiteral.value(it.key());
            files.sort();
            violations.push_back({it.key(), files});
        }
    }
    return violations;
}

std::string describeNameFaults(const std::vector<NameFault>& violations) {
    QString text;
    for (const NameFault& v : violations)
        text += QStringLiteral("the notification name \"%1\" is spelled in %2: name it once\n")
                    .arg(v.text, v.files.join(QStringLiteral(", ")));
    return text.toStdString();
}

bool writeTreeFile(const QTemporaryDir& dir, const QString& relativePath, const QByteArray& text) {
    const QString path = dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

TEST(FolderShape, NoRegistryIsAlsoTheHelperOfTheClassesItLists) {
    const QString src = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR")) + QStringLiteral("/src");
    ASSERT_TRUE(QFileInfo::exists(src));
    const auto violations = checkRegistriesServeNoHelper(src);
    EXPECT_TRUE(violations.empty()) << describeRegistryFaults(violations);
}

TEST(FolderShape, CatchesARegistryThatServesItsClassesAHelper) {
    struct Case {
        const char* name;
        int classes;
        bool helperInItsOwnFile;
        bool allowed;
    };
    const Case cases[] = {
        {"three classes include the registry for its helper", 3, false, false},
        {"two classes may include each other's files", 2, false, true},
        {"the helper split from the registry", 5, true, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QByteArray registry = "#include \"model/Registry.h\"\n";
        const QByteArray helper = c.helperInItsOwnFile ? "model/Helper.h" : "model/Registry.h";
        for (int i = 0; i < c.classes; ++i) {
            const QString name = QStringLiteral("model/Class%1").arg(i);
            registry += "#include \"" + name.toUtf8() + ".h\"\n";
            ASSERT_TRUE(writeTreeFile(dir, name + QStringLiteral(".h"), "#pragma once\n"));
            ASSERT_TRUE(writeTreeFile(dir, name + QStringLiteral(".cpp"),
                                      "#include \"" + name.toUtf8() + ".h\"\n#include \"" + helper + "\"\n"));
        }
        ASSERT_TRUE(writeTreeFile(dir, QStringLiteral("model/Registry.cpp"), registry));
        ASSERT_TRUE(writeTreeFile(dir, QStringLiteral("model/Registry.h"), "#pragma once\n"));
        ASSERT_TRUE(writeTreeFile(dir, QStringLiteral("model/Helper.h"), "#pragma once\n"));
        const auto violations = checkRegistriesServeNoHelper(dir.path());
        EXPECT_EQ(violations.empty(), c.allowed) << c.name << "\n" << describeRegistryFaults(violations);
    }
}

TEST(NotificationNames, EachNotificationsNameIsSpelledOnce) {
    const QString src = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR")) + QStringLiteral("/src");
    ASSERT_TRUE(QFileInfo::exists(src));
    const auto violations = checkNotificationNamesSpelledOnce(src);
    EXPECT_TRUE(violations.empty()) << describeNameFaults(violations);
}

TEST(NotificationNames, CatchesANameSpelledTwiceOrInPlace) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
        bool allowed;
    };
    const char* const kNamed = "inline const QString kDoneNotification = QStringLiteral(\"done\");\n";
    const Case cases[] = {
        {"named once, posted and observed by its constant",
         {{"app/Names.h", kNamed},
          {"app/Poster.cpp", "void f() { center.post(QString(app::kDoneNotification), nullptr, {}); }\n"},
          {"layout/Listener.cpp", "auto t = center.addObserver(\n    kDoneNotification, [] {});\n"}},
         true},
        {"the same name spelled by a second constant",
         {{"app/Names.h", kNamed}, {"layout/Listener.cpp", "const QString kDone = QStringLiteral(\"done\");\n"}},
         false},
        {"a constant not called …Notification, known as a name by its post",
         {{"app/Names.h", "constexpr QLatin1StringView kDone{\"done\"};\n"},
          {"app/Poster.cpp", "void f() { center.post(kDone, nullptr); }\n"},
          {"layout/Listener.cpp", "bool g(const QString& n) { return n == QStringLiteral(\"done\"); }\n"}},
         false},
        {"a name spelled in place",
         {{"app/Poster.cpp", "void f() { center.post(QStringLiteral(\"done\")); }\n"}},
         false},
        {"a plug-in spells the name again",
         {{"app/Names.h", kNamed}, {"bridge/Effect.cpp", "auto n = \"done\";\n"}},
         true},
        {"the same text in two constants that name no notification",
         {{"users/Cells.h", "constexpr QLatin1StringView kIdentifier{\"cell\"};\n"},
          {"detail/Cells.cpp", "const QString kCell = QStringLiteral(\"cell\");\n"}},
         true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const auto& [path, text] : c.files)
            ASSERT_TRUE(writeTreeFile(dir, QString::fromUtf8(path), text));
        const auto violations = checkNotificationNamesSpelledOnce(dir.path());
        EXPECT_EQ(violations.empty(), c.allowed) << c.name << "\n" << describeNameFaults(violations);
    }
}

} // namespace
