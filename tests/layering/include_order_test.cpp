// Reads every source file's includes and checks them against the order of the libraries: a library
// includes only itself and the libraries before it; screen folders include each other's delegate
// interfaces only; the engine libraries include nothing from Qt Gui or Widgets and no header of a
// library outside the engine, whatever the order; the bridge plug-in includes nothing of ours, the
// video and video tools plug-ins only the interface each implements, and no library includes a
// plug-in's header. Every file below src/ belongs to a library or a plug-in (the entry point
// aside). Also checks that each folder's code lives in its own namespace, nuvra::<folder path>, and
// that the constants of every folder of code are spelled k and CamelCase.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

struct LayerRules {
    QStringList order;   // libraries, earliest first
    QStringList screens; // peers: only "…Delegate.h" of one another
    QStringList engine;  // no Qt Gui or Widgets, nothing of the libraries outside the engine
    QStringList forbiddenQtHeaderFolders;
};

// Loaded at run time, never linked: built from folders of src/ that are not in the order.
const QStringList kPlugins = {QStringLiteral("bridge"), QStringLiteral("video"), QStringLiteral("video_tools")};
const QString kEntryPoint = QStringLiteral("main.cpp");

struct Violation {
    QString file;
    int line = 0;
    QString include;
    QString why;
};

// The library a path below src/ belongs to: the longest folder of the order that holds it, the
// plug-in folder that holds it, or empty for none.
QString libraryOf(const QString& relativePath, const QStringList& order) {
    QString best;
    for (const QString& folder : order + kPlugins) {
        if (relativePath.startsWith(folder + QLatin1Char('/')) && folder.size() > best.size())
            best = folder;
    }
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

// The path below src/ a quoted include names. A relative one ("../kit/TableView.h") is found from
// the including file's folder, as the compiler finds it; one without a folder is a header beside it.
QString includedPath(const QString& includingFile, const QString& include) {
    const QString folder = QFileInfo(includingFile).path();
    if (!include.contains(QLatin1Char('/')) || include.startsWith(QLatin1String("./")) ||
        include.startsWith(QLatin1String("../")))
        return QDir::cleanPath(folder + QLatin1Char('/') + include);
    return QDir::cleanPath(include);
}

// Why `from` may not include a header of `to` (both libraries or plug-ins), or empty if it may.
QString whyNot(const QString& from, const QString& to, const QString& included, const LayerRules& rules) {
    if (to == from)
        return {};
    if (from == QLatin1String("bridge"))
        return QStringLiteral("the bridge plug-in links Qt only");
    // The release build links the libraries statically into the program: the video plug-in would
    // not load with a reference to any of their code.
    if (from == QLatin1String("video") && included != QLatin1String("status/VideoPlayer.h"))
        return QStringLiteral("the video plug-in links Qt only and implements VideoPlayer.h");
    if (from == QLatin1String("video"))
        return {};
    if (from == QLatin1String("video_tools") && included != QLatin1String("compose/VideoTools.h"))
        return QStringLiteral("the video tools plug-in links Qt and GStreamer only and implements VideoTools.h");
    if (from == QLatin1String("video_tools"))
        return {};
    if (kPlugins.contains(to))
        return QStringLiteral("%1 is a plug-in, loaded at run time").arg(to);
    if (rules.engine.contains(from) && !rules.engine.contains(to))
        return QStringLiteral("the engine library %1 includes %2, which is outside the engine").arg(from, to);
    if (rules.screens.contains(from) && rules.screens.contains(to)) {
        if (!included.endsWith(QLatin1String("Delegate.h")))
            return QStringLiteral("a screen includes another screen's view");
        return {};
    }
    if (rules.order.indexOf(to) > rules.order.indexOf(from))
        return QStringLiteral("%1 comes after %2").arg(to, from);
    return {};
}

std::vector<Violation> checkTree(const QString& srcRoot, const LayerRules& rules) {
    static const QRegularExpression kProjectInclude(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    static const QRegularExpression kSystemInclude(QStringLiteral(R"re(^\s*#\s*include\s+<([^>]+)>)re"));
    std::vector<Violation> violations;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        const QString from = libraryOf(relative, rules.order);
        if (relative == kEntryPoint)
            continue; // the application's entry point may include anything
        if (from.isEmpty()) {
            violations.push_back({relative, 0, {}, QStringLiteral("belongs to no library")});
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            QString included;
            if (const auto match = kSystemInclude.match(line); match.hasMatch()) {
                included = match.captured(1);
                // One of our headers in angle brackets is still ours; anything else is a system's.
                if (libraryOf(QDir::cleanPath(included), rules.order).isEmpty()) {
                    if (rules.engine.contains(from) && isQtGuiOrWidgetsHeader(included, rules.forbiddenQtHeaderFolders))
                        violations.push_back({relative, lineNumber, included,
                                              QStringLiteral("engine library includes Qt Gui or Widgets")});
                    continue;
                }
                included = QDir::cleanPath(included);
            } else if (const auto quoted = kProjectInclude.match(line); quoted.hasMatch()) {
                included = includedPath(relative, quoted.captured(1));
            } else {
                continue;
            }
            const QString to = libraryOf(included, rules.order);
            if (to.isEmpty())
                continue; // not one of ours (e.g. a generated or third-party path)
            if (const QString why = whyNot(from, to, included, rules); !why.isEmpty())
                violations.push_back({relative, lineNumber, included, why});
        }
    }
    return violations;
}

// The namespace a file below src/ declares its code in: "nuvra::" and its folder path. Blocks that
// only forward-declare another folder's classes are allowed; the entry point declares nothing.
struct LexState {
    bool inBlockComment = false;
    QString rawStringEnd; // the closing )delimiter" of a raw string literal still open
};

// One line with its comments, string and character literals removed, so braces can be counted.
QString codeOf(const QString& line, LexState& state) {
    QString code;
    qsizetype start = 0;
    if (!state.rawStringEnd.isEmpty()) {
        const qsizetype close = line.indexOf(state.rawStringEnd);
        if (close < 0)
            return code;
        start = close + state.rawStringEnd.size();
        state.rawStringEnd.clear();
    }
    for (qsizetype i = start; i < line.size(); ++i) {
        const QChar c = line[i];
        const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
        if (state.inBlockComment) {
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state.inBlockComment = false;
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('/'))
            break;
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            state.inBlockComment = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('R') && next == QLatin1Char('"')) {
            const qsizetype open = line.indexOf(QLatin1Char('('), i + 2);
            if (open > 0) {
                const QString closing = QLatin1Char(')') + line.mid(i + 2, open - i - 2) + QLatin1Char('"');
                const qsizetype close = line.indexOf(closing, open);
                if (close < 0) {
                    state.rawStringEnd = closing;
                    break;
                }
                i = close + closing.size() - 1;
                continue;
            }
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < line.size() && line[i] != c; ++i) {
                if (line[i] == QLatin1Char('\\'))
                    ++i;
            }
            continue;
        }
        code += c;
    }
    return code;
}

// Each folder's code lives in nuvra::<folder path>. At file level only preprocessor lines, Qt's
// declaration macros, using-directives, forward declarations of Qt's, SQLite's or another folder's classes and
// the wrapper of Q_INIT_RESOURCE (which cannot be called in a namespace) may stand outside it;
// namespaces nested inside the folder's own are free.
std::vector<Violation> checkNamespaces(const QString& srcRoot) {
    static const QRegularExpression kOpening(QStringLiteral(R"re(^namespace ([\w:]+) \{\s*$)re"));
    static const QRegularExpression kForwardDeclaration(
        QStringLiteral(R"re(^\s*(class|struct|enum class) \w+( : [\w:]+)?;\s*$)re"));
    static const QRegularExpression kAllowedAtFileLevel(QStringLiteral(
        R"re(^\s*(#|Q_[A-Z_]+\(|using namespace |\}|(class|struct) (Q\w+|sqlite3\w*);|static void init\w+Resource\(\) \{|namespace [\w:]+ \{ (class|struct) \w+; \}|$))re"));
    std::vector<Violation> violations;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        const QString folder = QFileInfo(relative).path();
        if (folder == QLatin1String("."))
            continue;
        const QString expected =
            QStringLiteral("nuvra::") + QString(folder).replace(QLatin1Char('/'), QLatin1String("::"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        int depth = 0;
        LexState lexState;
        bool continuesDirective = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool directiveLine = continuesDirective || lines[i].trimmed().startsWith(QLatin1Char('#'));
            continuesDirective = directiveLine && lines[i].endsWith(QLatin1Char('\\'));
            const QString code = codeOf(lines[i], lexState);
            if (depth == 0 && !directiveLine) {
                const auto match = kOpening.match(code);
                if (match.hasMatch()) {
                    const QString name = match.captured(1);
                    bool allowed = name == expected || name.startsWith(expected + QLatin1String("::"));
                    if (!allowed) {
                        allowed = true;
                        for (qsizetype j = i + 1; j < lines.size() && !lines[j].startsWith(QLatin1Char('}')); ++j) {
                            if (!lines[j].trimmed().isEmpty() && !kForwardDeclaration.match(lines[j]).hasMatch())
                                allowed = false;
                        }
                    }
                    if (!allowed)
                        violations.push_back(
                            {relative, int(i + 1), name, QStringLiteral("code outside %1").arg(expected)});
                } else if (!kAllowedAtFileLevel.match(code).hasMatch()) {
                    violations.push_back(
                        {relative, int(i + 1), code.trimmed(), QStringLiteral("code outside %1").arg(expected)});
                }
            }
            if (!directiveLine)
                depth += int(code.count(QLatin1Char('{'))) - int(code.count(QLatin1Char('}')));
        }
    }
    return violations;
}

// The folders that reach the store's queries only through the finders of the classes they read
// (model/, settings/): the screens, layout and shell.
QStringList queryFreeFolders(const LayerRules& rules) {
    return rules.screens + QStringList{QStringLiteral("layout"), QStringLiteral("shell")};
}

// The folders that read and write the settings only through their typed accessors: all but
// platform/ and settings/, which hold those accessors.
QStringList settingsAccessorFolders(const LayerRules& rules) {
    QStringList folders = rules.order + kPlugins;
    folders.removeAll(QStringLiteral("platform"));
    folders.removeAll(QStringLiteral("settings"));
    return folders;
}

// Each .h and .cpp file below the folders, with its path and its text.
void forEachCodeFile(const QDir& root, const QStringList& folders,
                     const std::function<void(const QString& path, const QString& text)>& visit) {
    for (const QString& folder : folders) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly | QIODevice::Text))
                visit(path, QString::fromUtf8(file.readAll()));
        }
    }
}

// Each place in the code of the folders' files (comments and string literals aside) that matches
// the pattern, named by its first group. The file is matched as a whole, so that a call's
// arguments on the next line are seen.
std::vector<Violation> findInCode(const QString& srcRoot, const QStringList& folders, const QRegularExpression& pattern,
                                  const QString& why) {
    std::vector<Violation> violations;
    const QDir root(srcRoot);
    forEachCodeFile(root, folders, [&](const QString& path, const QString& source) {
        QStringList code;
        LexState lexState;
        for (const QString& line : source.split(QLatin1Char('\n')))
            code.append(codeOf(line, lexState));
        const QString text = code.join(QLatin1Char('\n'));
        for (auto found = pattern.globalMatch(text); found.hasNext();) {
            const auto match = found.next();
            const int line = int(text.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
            violations.push_back({root.relativeFilePath(path),
                                  0,
                                  {},
                                  QStringLiteral("line %1: %2(…) %3").arg(line).arg(match.captured(1), why)});
        }
    });
    return violations;
}

// A query of the store spelled in place: a result or list filtered, sorted or made distinct, or
// objects looked up by their class's name.
std::vector<Violation> checkStoreQueries(const QString& srcRoot, const LayerRules& rules) {
    static const QRegularExpression kQuery(
        QStringLiteral(R"re((?:\.|->)\s*(filter|sorted|distinct|distinctValues|objects?)\s*\(\s*[^)\s])re"));
    return findInCode(srcRoot, queryFreeFolders(rules), kQuery,
                      QStringLiteral("queries the store in place of a finder of the class it reads"));
}

// The standard defaults reached past the typed accessors of platform/Settings.h and settings/Default.h.
std::vector<Violation> checkRawSettings(const QString& srcRoot, const LayerRules& rules) {
    static const QRegularExpression kRaw(QStringLiteral(R"re(\b(UserDefaults\s*::\s*standard)\s*\()re"));
    return findInCode(srcRoot, settingsAccessorFolders(rules), kRaw,
                      QStringLiteral("reads or writes a setting past its typed accessor"));
}

// The constants of the files below the folders, as clang-tidy classes them: variables of a
// namespace's scope that are const (not a pointer to const, not a reference) or constexpr, and the
// static ones of a class or a function. A function's other const locals are its variables. Each is
// spelled k and CamelCase after it (kRowHeight), as .clang-tidy says; clang-tidy checks src/ only,
// this checks every folder of code. A name kept otherwise says so at its line as clang-tidy reads
// it: NOLINT, NOLINTNEXTLINE or NOLINTBEGIN … NOLINTEND, of readability-identifier-naming.
std::vector<Violation> checkConstantNames(const QString& root, const QStringList& folders) {
    enum class Scope { Namespace, Class, Block, Enum };
    static const QRegularExpression kPrefixes(QStringLiteral(
        R"re(^\s*(?:(?:public|protected|private|signals|Q_SIGNALS)(?:\s+(?:slots|Q_SLOTS))?\s*:(?!:)|\[\[[^\]]*\]\]|[A-Z][A-Z0-9_]+\b(?:\s*\((?:[^()]|\([^()]*\))*\))?|template\s*<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>))re"));
    // Specifiers, a type, the name, any array bounds, then the first of = ; { (.
    static const QRegularExpression kDeclaration(QStringLiteral(
        R"re(^\s*((?:(?:static|inline|extern|constexpr|const|constinit|thread_local)\s+)*)([^=;{(]*?)\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*([=;{(]))re"));
    // What a variable's parentheses start with, where a function's would start with a type.
    static const QRegularExpression kArguments(QStringLiteral(R"re(^\s*(?:[-0-9{]|[\w:]+\s*\())re"));
    static const QRegularExpression kTemplateArguments(QStringLiteral(R"re(<[^<>]*>)re"));
    static const QRegularExpression kConstKeyword(QStringLiteral(R"re(\bconst\b)re"));
    static const QRegularExpression kConstantName(QStringLiteral(R"re(^k[A-Z][A-Za-z0-9]*$)re"));
    static const QRegularExpression kNamespaceOpening(
        QStringLiteral(R"re(^\s*(?:inline\s+)?(?:namespace\b[\w:\s]*|extern\s*)$)re"));
    static const QRegularExpression kClassOpening(QStringLiteral(R"re(^\s*(?:class|struct|union)\b[^=()]*$)re"));
    static const QRegularExpression kEnumOpening(QStringLiteral(R"re(^\s*enum\b[^=()]*$)re"));
    static const QRegularExpression kSuppression(
        QStringLiteral(R"re(//\s*NOLINT(NEXTLINE|BEGIN|END)?(?:\(([^)]*)\))?)re"));
    const auto stripped = [](QString statement) {
        for (auto found = kPrefixes.match(statement); found.hasMatch() && found.capturedLength() > 0;
             found = kPrefixes.match(statement))
            statement.remove(0, found.capturedLength());
        return statement;
    };
    // Where the name of the constant the statement (ended by `end`) declares in the scope starts,
    // or -1 if it declares none.
    const auto constantAt = [](const QString& statement, QChar end, Scope scope) -> qsizetype {
        if (scope == Scope::Enum || statement.contains(QLatin1String("operator")))
            return -1;
        const QString text = statement + end;
        const auto match = kDeclaration.match(text);
        if (!match.hasMatch() || match.captured(2).trimmed().isEmpty())
            return -1;
        const QStringList specifiers =
            match.captured(1).split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
        if (scope != Scope::Namespace && !specifiers.contains(QLatin1String("static")))
            return -1;
        if (match.captured(4) == QLatin1String("(") && !kArguments.match(text.mid(match.capturedEnd(4))).hasMatch())
            return -1; // a function
        QString type = match.captured(2);
        while (type.contains(kTemplateArguments))
            type.replace(kTemplateArguments, QStringLiteral("T"));
        if (type.contains(QLatin1Char('&')))
            return -1;
        bool constant = specifiers.contains(QLatin1String("constexpr"));
        if (!constant && type.contains(QLatin1Char('*')))
            constant = type.section(QLatin1Char('*'), -1).trimmed() == QLatin1String("const");
        else if (!constant)
            constant = specifiers.contains(QLatin1String("const")) || type.contains(kConstKeyword);
        return constant ? match.capturedStart(3) : -1;
    };
    std::vector<Violation> violations;
    const QDir rootDir(root);
    forEachCodeFile(rootDir, folders, [&](const QString& path, const QString& source) {
        QString text;
        QSet<int> suppressed;
        LexState lexState;
        bool continuesDirective = false;
        bool inSuppression = false;
        int lineNumber = 0;
        for (const QString& line : source.split(QLatin1Char('\n'))) {
            ++lineNumber;
            const auto marker = kSuppression.match(line);
            const bool naming =
                marker.hasMatch() &&
                (!marker.hasCaptured(2) || marker.captured(2).contains(QLatin1String("readability-identifier-naming")));
            if (naming && marker.captured(1) == QLatin1String("BEGIN"))
                inSuppression = true;
            if (naming && marker.captured(1) == QLatin1String("END"))
                inSuppression = false;
            if (inSuppression || (naming && marker.captured(1).isEmpty()))
                suppressed.insert(lineNumber);
            if (naming && marker.captured(1) == QLatin1String("NEXTLINE"))
                suppressed.insert(lineNumber + 1);
            const bool directive = continuesDirective || line.trimmed().startsWith(QLatin1Char('#'));
            continuesDirective = directive && line.endsWith(QLatin1Char('\\'));
            text += (directive ? QString() : codeOf(line, lexState)) + QLatin1Char('\n');
        }
        std::vector<Scope> scopes;
        QString statement;
        int line = 1;
        int statementLine = 1;
        for (const QChar c : std::as_const(text)) {
            const Scope scope = scopes.empty() ? Scope::Namespace : scopes.back();
            if (c == QLatin1Char('{') || c == QLatin1Char(';')) {
                const QString declaration = stripped(statement);
                if (const qsizetype at = constantAt(declaration, c, scope); at >= 0) {
                    const qsizetype inStatement = statement.size() - declaration.size() + at;
                    const int nameLine = statementLine + int(statement.left(inStatement).count(QLatin1Char('\n')));
                    const QString name = declaration.mid(at).section(QRegularExpression(QStringLiteral(R"(\W)")), 0, 0);
                    if (!kConstantName.match(name).hasMatch() && !suppressed.contains(nameLine))
                        violations.push_back({rootDir.relativeFilePath(path),
                                              nameLine,
                                              {},
                                              QStringLiteral("line %1: the constant %2 is not spelled kCamelCase")
                                                  .arg(nameLine)
                                                  .arg(name)});
                }
                if (c == QLatin1Char('{') && scope == Scope::Namespace &&
                    kNamespaceOpening.match(declaration).hasMatch())
                    scopes.push_back(Scope::Namespace);
                else if (c == QLatin1Char('{') && kClassOpening.match(declaration).hasMatch())
                    scopes.push_back(Scope::Class);
                else if (c == QLatin1Char('{') && kEnumOpening.match(declaration).hasMatch())
                    scopes.push_back(Scope::Enum);
                else if (c == QLatin1Char('{'))
                    scopes.push_back(Scope::Block); // a function's body, a lambda's, an initializer
                statement.clear();
            } else if (c == QLatin1Char('}')) {
                if (!scopes.empty())
                    scopes.pop_back();
                statement.clear();
            } else {
                if (statement.isEmpty())
                    statementLine = line;
                statement += c;
            }
            if (c == QLatin1Char('\n'))
                ++line;
        }
    });
    return violations;
}

// The folders of code below the source tree.
const QStringList kCodeFolders = {QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("bench"),
                                  QStringLiteral("service"), QStringLiteral("fuzz")};

LayerRules projectRules() {
    const auto split = [](const char* text) {
        return QString::fromUtf8(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };
    return {split(NUVRA_LIBRARY_ORDER),
            split(NUVRA_SCREEN_LIBRARIES),
            split(NUVRA_ENGINE_LIBRARIES),
            {QString::fromUtf8(NUVRA_QT_WIDGETS_HEADERS), QString::fromUtf8(NUVRA_QT_GUI_HEADERS)}};
}

std::string describe(const std::vector<Violation>& violations) {
    QString text;
    for (const Violation& v : violations)
        text += v.include.isEmpty()
                    ? QStringLiteral("%1: %2\n").arg(v.file, v.why)
                    : QStringLiteral("%1:%2 includes %3: %4\n").arg(v.file).arg(v.line).arg(v.include, v.why);
    return text.toStdString();
}

// Writes one file of a fixture tree, making its folders.
bool writeFile(const QTemporaryDir& dir, const char* relativePath, const QByteArray& text) {
    if (!dir.isValid())
        return false;
    const QString path = dir.filePath(QString::fromUtf8(relativePath));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

TEST(IncludeOrder, TheTreeFollowsTheLibraryOrder) {
    const QString src = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR")) + QStringLiteral("/src");
    ASSERT_TRUE(QFileInfo::exists(src));
    const auto violations = checkTree(src, projectRules());
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(Namespaces, EachFolderDeclaresItsCodeInItsOwnNamespace) {
    const QString src = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR")) + QStringLiteral("/src");
    const auto violations = checkNamespaces(src);
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(StoreQueries, ScreensLayoutAndShellQueryTheStoreThroughFinders) {
    const QString src = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR")) + QStringLiteral("/src");
    ASSERT_TRUE(QFileInfo::exists(src));
    const auto violations = checkStoreQueries(src, projectRules());
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(StoreQueries, CatchesAQuerySpelledInPlace) {
    struct Case {
        const char* file;
        const char* text;
        bool allowed;
    };
    const Case cases[] = {
        {"detail/Load.cpp",
         "auto s = realm->objects(QStringLiteral(\"Status\")).filter(QStringLiteral(\"id == %@\"), {id});\n", false},
        {"users/Load.cpp", "auto u = realm->objects(model::User::classRef()->name());\n", false},
        {"layout/Menus.cpp", "results\n    .filter(predicate, {accountId})\n", false},
        {"shell/Scene.cpp", "auto all = realm->objects(\n    QString::fromLatin1(model::Account::className));\n",
         false},
        {"shell/Scene.cpp", "auto r = bookmarks_.sorted(QStringLiteral(\"createdAt\"), false);\n", false},
        {"compose_screens/Mentions.cpp", "auto r = users.distinct({QStringLiteral(\"screenName\")});\n", false},
        {"messages/Picker.cpp", "auto row = realm->object(className, accountId);\n", false},
        {"detail/Load.cpp", "const model::Status s = model::Status::find(*realm, accountId, id);\n", true},
        {"detail/Load.cpp", "const store::Object& o = status.object();\nfor (auto& x : results.objects()) {}\n", true},
        {"detail/Load.cpp", "// realm->objects(\"Status\").filter(\"id == %@\")\n", true},
        {"detail/Load.cpp", "setObjectName(QStringLiteral(\"a.filter(b)\"));\n", true},
        {"timelines/Controller.cpp", "auto r = list.filter(predicate, arguments);\n", true},
        {"model/Status.cpp", "return realm.objects(QStringLiteral(\"Status\")).filter(p, {id});\n", true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir, c.file, c.text));
        const auto violations = checkStoreQueries(dir.path(), projectRules());
        EXPECT_EQ(violations.empty(), c.allowed) << c.file << "\n" << c.text << describe(violations);
    }
}

TEST(Settings, OnlyPlatformAndSettingsReachTheStandardDefaults) {
    const QString src = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR")) + QStringLiteral("/src");
    ASSERT_TRUE(QFileInfo::exists(src));
    const auto violations = checkRawSettings(src, projectRules());
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(Settings, CatchesARawReadOrWriteOfTheStandardDefaults) {
    struct Case {
        const char* file;
        const char* text;
        bool allowed;
    };
    const Case cases[] = {
        {"layout/Columns.cpp", "bool small = platform::UserDefaults::standard().boolValue(key).value_or(true);\n",
         false},
        {"settings_screens/Theme.cpp", "platform::UserDefaults& defaults = platform::UserDefaults::standard();\n",
         false},
        {"api/ApiSettings.cpp", "const auto& d = UserDefaults::standard();\n", false},
        {"timelines/Marker.cpp", "stores.local = &platform::UserDefaults::suite(kLocalSuiteName);\n", true},
        {"layout/Columns.cpp", "bool small = settings::Default::kUseSmallColumns.get();\n", true},
        {"layout/Columns.cpp", "// not platform::UserDefaults::standard() here\n", true},
        {"settings/Default.cpp", "return platform::UserDefaults::standard();\n", true},
        {"platform/Settings.h", "bool roundAvatar(const UserDefaults& d = UserDefaults::standard());\n", true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir, c.file, c.text));
        const auto violations = checkRawSettings(dir.path(), projectRules());
        EXPECT_EQ(violations.empty(), c.allowed) << c.file << "\n" << c.text << describe(violations);
    }
}

TEST(Namespaces, CatchesCodeOutsideItsFolderNamespace) {
    struct Case {
        const char* file;
        const char* text;
        bool allowed;
    };
    const Case cases[] = {
        {"api/Task.h", "namespace nuvra::api {\nclass Task {};\n}\n", true},
        {"api/Task.h", "class Task {};\n", false},
        {"kit/Popover.h", "namespace nuvra::platform {\nclass Popover {};\n}\n", false},
        {"kit/Popover.h", "namespace nuvra::kit {\nclass Popover {};\n}\n", true},
        {"layout/Strip.h",
         "namespace nuvra::model {\nclass Account;\n}\n\nnamespace nuvra::layout {\nclass Strip {};\n}\n", true},
        {"layout/Strip.h",
         "namespace nuvra::model {\nclass Account {};\n}\n\nnamespace nuvra::layout {\nclass Strip {};\n}\n", false},
        {"shell/Scene.cpp", "namespace nuvra::shell::detail {\nint x;\n}\n", true},
        {"api/Task.cpp", "namespace nuvra::api {\nnamespace detail {\nint x;\n}\n}\n", true},
        {"api/Log.cpp", "#include <QLoggingCategory>\nQ_LOGGING_CATEGORY(lcApi, \"nuvra.api\")\n", true},
        {"api/Task.cpp", "namespace nuvra::api {\nint x;\n}\nint y;\n", false},
        {"api/Task.cpp", "namespace nuvra::api {\nconst char* text = \"}\";\n}\nint y;\n", false},
        {"api/Text.cpp", "namespace nuvra::api {\nconst char* json = R\"({\n  \"a\": 1\n})\";\nint x;\n}\n", true},
        {"main.cpp", "int main() {}\n", true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir, c.file, c.text));
        const auto violations = checkNamespaces(dir.path());
        EXPECT_EQ(violations.empty(), c.allowed) << c.file << "\n" << describe(violations);
    }
}

TEST(Names, EveryConstantIsSpelledWithKAndCamelCase) {
    const QString root = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR"));
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/src")));
    const auto violations = checkConstantNames(root, kCodeFolders);
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(Names, CatchesAConstantSpelledOtherwise) {
    struct Case {
        const char* text;
        bool allowed;
    };
    const Case cases[] = {
        {"constexpr int kBannerMs = 300;\n", true},
        {"constexpr int bannerMs = 300;\n", false},
        {"namespace nuvra::kit {\nnamespace {\nconst QString suiteName = QStringLiteral(\"a\");\n}\n}\n", false},
        {"namespace nuvra::kit {\nnamespace {\nconst QString kSuiteName = QStringLiteral(\"a\");\n}\n}\n", true},
        {"inline constexpr std::array<int, 2> sizes{1, 2};\n", false},
        {"constexpr std::pair<const char*, int> kTable[] = {{\"a\", 1}};\n", true},
        {"const char* const separator = \",\";\n", false},
        {"const char* separator = \",\";\n", true}, // the pointer may change: a variable
        {"const QString& name = other;\n", true},   // a reference
        {"extern const int k_rows;\n", false},
        {"template <typename T>\nconstexpr bool isWidget = false;\n", false},
        {"class A {\npublic:\n    static constexpr int rowHeight = 44;\n};\n", false},
        {"class A {\n    Q_OBJECT\npublic:\n    static constexpr int kRowHeight = 44;\n};\n", true},
        {"struct A {\n    static const QString name;\n};\n", false},
        {"struct A {\n    const int height = 3;\n    static const QString& name();\n};\n", true},
        {"void f() {\n    static const QRegularExpression pattern(QStringLiteral(\"x\"));\n}\n", false},
        {"void f() {\n    static const QRegularExpression kPattern(QStringLiteral(\"x\"));\n}\n", true},
        {"void f() {\n    constexpr int count = 3;\n    const QString text = g();\n}\n", true},
        {"void f() {\n    auto l = [] {\n        static constexpr int limit = 3;\n    };\n}\n", false},
        {"constexpr int square(int x) { return x * x; }\nconst QString& name();\n", true},
        {"enum class Side { left = 1, right };\nconstexpr bool operator==(A, A) = default;\n", true},
        {"// constexpr int bannerMs = 300;\nconst char* text = \"constexpr int bannerMs = 3;\";\n", true},
        {"#define LIMIT \\\n    static constexpr int limit = 3;\n", true},
        {"QThread* const loadingThread = QThread::currentThread();\n", false},
        {"const QColor tint(0xe0, 0x24, 0x5e);\nconst QString text(QStringLiteral(\"a\"));\n", false},
        {"const QColor tint(int red, int green);\nQString const& name(const QString& a);\n", true},
        {"// NOLINTNEXTLINE(readability-identifier-naming): the protocol's spelling\nconstexpr int GET = 1;\n", true},
        {"// NOLINTBEGIN(readability-identifier-naming): as the protocol spells them\nconstexpr int GET = 1;\n"
         "constexpr int POST = 2;\n// NOLINTEND(readability-identifier-naming)\nconstexpr int PUT = 3;\n",
         false},
        {"constexpr int GET = 1; // NOLINT(readability-identifier-naming): the protocol's spelling\n", true},
        {"constexpr int GET = 1; // NOLINT(bugprone-sizeof-expression): another check's\n", false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir, "tests/kit/fixture_test.cpp", c.text));
        const auto violations = checkConstantNames(dir.path(), {QStringLiteral("tests")});
        EXPECT_EQ(violations.empty(), c.allowed) << c.text << describe(violations);
    }
}

// The checker itself, on a small tree: each row is one file with one include, checked against the
// project's order or the one the row gives.
TEST(IncludeOrder, CatchesIncludesAgainstTheOrder) {
    struct Case {
        const char* file;
        const char* include;
        bool allowed;
        const char* order = nullptr;
    };
    // An order with the kit and a screen before engine libraries: the engine still includes neither.
    const char* kitBeforeTheModel = "platform,store,kit,timeline_screens,api,model";
    const Case cases[] = {
        {"model/Status.h", "#include \"store/Results.h\"", true},
        {"store/Results.h", "#include \"model/Status.h\"", false},
        {"platform/Keychain.h", "#include \"kit/TableView.h\"", false},
        {"kit/TableView.h", "#include \"platform/MainThread.h\"", true},
        {"detail/StatusDetailView.h", "#include \"users/ProfileViewDelegate.h\"", true},
        {"detail/StatusDetailView.h", "#include \"users/ProfileView.h\"", false},
        {"layout/ColumnFactory.cpp", "#include \"users/ProfileView.h\"", true},
        {"status/StatusCell.h", "#include \"layout/ColumnStrip.h\"", false},
        {"shell/MainScene.cpp", "#include \"layout/MainViewController.h\"", true},
        {"layout/Strip.cpp", "#include \"shell/MainScene.h\"", false},
        {"app/Theme.h", "#include \"shell/MainScene.h\"", false},
        {"bridge/Duskport.cpp", "#include \"platform/MainThread.h\"", false},
        {"bridge/Duskport.cpp", "#include \"Duskport.h\"", true},
        {"video/Module.cpp", "#include \"status/VideoPlayer.h\"", true},
        {"video/Module.cpp", "#include \"video/Module.h\"", true},
        {"video/Module.cpp", "#include \"status/VideoVariants.h\"", false},
        {"video/Module.cpp", "#include \"platform/MainThread.h\"", false},
        {"video/Module.cpp", "#include \"../platform/MainThread.h\"", false},
        {"video_tools/Tools.cpp", "#include \"compose/VideoTools.h\"", true},
        {"video_tools/Tools.cpp", "#include \"video_tools/Stream.h\"", true},
        {"video_tools/Tools.cpp", "#include \"compose/AttachmentFiles.h\"", false},
        {"video_tools/Tools.cpp", "#include \"status/VideoPlayer.h\"", false},
        {"compose/VideoExport.cpp", "#include \"video_tools/Tools.h\"", false},
        {"store/Core.cpp", "#include <QWidget>", false},
        {"store/Core.cpp", "#include <QString>", true},
        {"status/StatusCell.h", "#include <QWidget>", true},
        {"main.cpp", "#include \"shell/Launch.h\"", true},
        // A relative include is found from the including file's folder.
        {"platform/Keychain.cpp", "#include \"../kit/TableView.h\"", false},
        {"kit/table/Cell.cpp", "#include \"../../shell/MainScene.h\"", false},
        {"store/Core.cpp", "#include \"./../model/Status.h\"", false},
        {"kit/table/Cell.cpp", "#include \"../TableView.h\"", true},
        {"layout/Strip.cpp", "#include \"../kit/TableView.h\"", true},
        // One of our headers in angle brackets is checked as ours.
        {"platform/Keychain.h", "#include <kit/TableView.h>", false},
        {"kit/TableView.h", "#include <platform/MainThread.h>", true},
        // Every file belongs to a library or a plug-in.
        {"helpers/Strings.cpp", "#include <QString>", false},
        {"Strings.h", "#include <QString>", false},
        {"timelines_old/Column.cpp", "#include \"timelines/Column.h\"", false},
        {"bridge/Duskport.cpp", "#include <QWidget>", true},
        {"video/Module.cpp", "#include <QMediaPlayer>", true},
        // The engine includes no header of the kit, a screen or a plug-in, whatever the order says.
        {"api/Client.h", "#include \"kit/TableView.h\"", false, kitBeforeTheModel},
        {"model/Status.h", "#include \"timeline_screens/TimelineView.h\"", false, kitBeforeTheModel},
        {"api/Client.h", "#include \"store/Results.h\"", true, kitBeforeTheModel},
        {"model/Status.h", "#include \"video/MultimediaVideoModule.h\"", false},
        {"status/StatusCell.cpp", "#include \"video/MultimediaVideoModule.h\"", false},
    };
    for (const Case& c : cases) {
        LayerRules rules = projectRules();
        if (c.order)
            rules.order = QString::fromUtf8(c.order).split(QLatin1Char(','));
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir, c.file, QByteArray("// fixture\n") + c.include + "\n"));
        const auto violations = checkTree(dir.path(), rules);
        EXPECT_EQ(violations.empty(), c.allowed) << c.file << " " << c.include << "\n" << describe(violations);
    }
}

} // namespace
