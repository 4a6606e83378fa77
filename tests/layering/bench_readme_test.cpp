// bench/README.md is a map, not a diary: one table with one row for each bench program (how to run
// it, its goals, its latest figures), and history in bench/notes/. Checked here: every
// bench/*_bench.cpp has exactly one row and every row names a program that is there; a row's goal
// is filled; a day or a commit appears only in a row's latest figures, one of each at most (an
// earlier run's figures go to the notes), and outside the table only as part of a note's name.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// One broken rule. `line` counts from 1; 0 marks a fault that belongs to no line: a README that is
// not there, or a program without a row.
struct ReadmeFault {
    int line = 0;
    QString why;
};

const QStringList kColumns = {QStringLiteral("bench"), QStringLiteral("how to run"), QStringLiteral("goal"),
                              QStringLiteral("latest")};
// Both indexes point into kColumns and have to move with it when a column is added or reordered.
constexpr int kGoalColumn = 2;
constexpr int kLatestColumn = 3;

// Expects a line that starts with a pipe once trimmed. The closing pipe is optional: "| a | b |"
// and "| a | b" both give "a" and "b". Empty cells are kept, so a blank goal still counts as a
// cell and can be reported as blank.
QStringList cellsOf(const QString& row) {
    QString inner = row.trimmed();
    inner = inner.mid(1, inner.size() - (inner.endsWith(QLatin1Char('|')) ? 2 : 1));
    QStringList cells = inner.split(QLatin1Char('|'));
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

// A set, so the same day or commit written twice in a cell counts once; only different ones point
// to more than one run.
QSet<QString> matchesOf(const QRegularExpression& pattern, const QString& text) {
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(0));
    return found;
}

// Walks the README once, line by line, with `inTable` telling a table's header from its rows, and
// gathers the faults instead of stopping at the first. The programs come from the directory;
// `listed` collects the names that rows give, and the two are compared at the end.
std::vector<ReadmeFault> checkBenchReadme(const QString& benchDir) {
    static const QRegularExpression kDay(QStringLiteral(R"(\b20\d\d-\d\d-\d\d\b)"));
    static const QRegularExpression kCommit(QStringLiteral(R"(`[0-9a-f]{7,40}`)"));
    static const QRegularExpression kNoteName(QStringLiteral(R"(notes/[\w.-]+\.md)"));
    std::vector<ReadmeFault> faults;
    QSet<QString> programs;
    for (const QString& source : QDir(benchDir).entryList({QStringLiteral("*_bench.cpp")}, QDir::Files))
        programs.insert(QFileInfo(source).completeBaseName());
    QFile file(benchDir + QStringLiteral("/README.md"));
    // Without a README this is the only fault: the programs are not also reported as lacking rows.
    if (!file.open(QIODevice::ReadOnly))
        return {{0, QStringLiteral("there is no README.md")}};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    QSet<QString> listed;
    int tables = 0;
    bool inTable = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int number = i + 1;
        const bool tableLine = line.trimmed().startsWith(QLatin1Char('|'));
        if (!tableLine) {
            // A blank line ends a table too, so the next line that starts with a pipe is taken as
            // the header of a new one.
            inTable = false;
            QString outside = line;
            // Note names go first because they can hold a day themselves:
            // `notes/2026-12-24-measuring.md` would otherwise be a fault.
            outside.remove(kNoteName);
            if (kDay.match(outside).hasMatch() || kCommit.match(outside).hasMatch())
                faults.push_back(
                    {number, QStringLiteral("a day or a commit outside the table: history goes to notes/")});
            continue;
        }
        if (!inTable) {
            inTable = true;
            if (++tables > 1)
                faults.push_back({number, QStringLiteral("a second table: the README holds one row a bench")});
            if (cellsOf(line) != kColumns)
                faults.push_back({number, QStringLiteral("the table's columns are not: ") + kColumns.join(u", ")});
            // Skipped unchecked; read as a row, its dashes would be reported as an unknown
            // program.
            ++i; // the header's rule
            continue;
        }
        const QStringList cells = cellsOf(line);
        // Leaving here keeps the column indexes below within range. The row's program is not
        // listed either, so it is also reported as having no row unless another row names it.
        if (cells.size() != kColumns.size()) {
            faults.push_back({number, QStringLiteral("a row of %1 cells").arg(cells.size())});
            continue;
        }
        QString program = cells[0];
        program.remove(QLatin1Char('`'));
        if (!programs.contains(program))
            faults.push_back({number, QStringLiteral("no bench program %1").arg(program)});
        else if (listed.contains(program))
            faults.push_back({number, QStringLiteral("a second row for %1").arg(program)});
        // Unknown names are added as well, which does no harm: the last loop asks only about
        // programs from the directory.
        listed.insert(program);
        if (cells[kGoalColumn].isEmpty())
            faults.push_back({number, QStringLiteral("%1 has no goal").arg(program)});
        for (int column = 0; column < cells.size(); ++column) {
            const QSet<QString> days = matchesOf(kDay, cells[column]);
            const QSet<QString> commits = matchesOf(kCommit, cells[column]);
            if (column != kLatestColumn && (!days.isEmpty() || !commits.isEmpty()))
                faults.push_back(
                    {number, QStringLiteral("%1: a day or a commit outside its latest figures").arg(program)});
            // Applies to each column, the latest figures included. "2026-12-25: 0.8; 2026-12-24:
            // 0.9" holds two days and fails, while one day with one commit passes.
            if (days.size() > 1 || commits.size() > 1)
                faults.push_back(
                    {number,
                     QStringLiteral("%1: figures of more than one run: earlier ones go to notes/").arg(program)});
        }
    }
    // A QSet has no fixed order, so these faults can come in a different order from run to run.
    for (const QString& program : programs)
        if (!listed.contains(program))
            faults.push_back({0, QStringLiteral("%1 has no row").arg(program)});
    return faults;
}

// The fault's text is filled in last, so a percent sign and digit within it are not taken for
// another placeholder.
std::string describeFaults(const std::vector<ReadmeFault>& faults) {
    QString text;
    for (const ReadmeFault& fault : faults)
        text += QStringLiteral("README.md:%1: %2\n").arg(fault.line).arg(fault.why);
    return text.toStdString();
}

// False when the file does not open or the write falls short; write() gives -1 on an error, which
// matches no size. The file closes on return, before the checker reads it.
bool writeFixtureFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

TEST(BenchReadme, HoldsOneRowOfLatestFiguresForEachBench) {
    // Needs NUVRA_SOURCE_DIR to name the source root. If it is unset the path is just "/bench",
    // and the ASSERT stops the test unless a README is there.
    const QString bench = QString::fromLocal8Bit(qgetenv("NUVRA_SOURCE_DIR")) + QStringLiteral("/bench");
    ASSERT_TRUE(QFileInfo::exists(bench + QStringLiteral("/README.md")));
    const auto faults = checkBenchReadme(bench);
    EXPECT_TRUE(faults.empty()) << describeFaults(faults);
}

TEST(BenchReadme, CatchesHistoryAndMissingRows) {
    // Ends with the table's header and rule, so rows can be appended directly. The dated note name
    // puts the exception for such names to the test in each case.
    const QByteArray header = "# bench\n\nRead the ratios first. Notes: `notes/2026-12-24-measuring.md`.\n\n"
                              "| bench | how to run | goal | latest |\n|---|---|---|---|\n";
    const QByteArray a = "| `a_bench` | `a_bench` | ≤ 2 | 2026-12-25 05:23, `b409315`: 1.6 (met) |\n";
    const QByteArray b = "| `b_bench` | `b_bench` | ≤ 4 ms | 2026-12-25 05:24, `b409315`: 0.8 ms (met) |\n";
    struct Case {
        const char* what;
        QByteArray readme;
        bool holds;
    };
    // The failing cases each depart from the first in one way, but that can raise several faults:
    // the second table gives three, for being second, for its columns and for its row of 2 cells.
    const Case cases[] = {
        {"one row a bench", header + a + b + "\nWhat each bench runs: a page, a scroll.\n", true},
        {"a bench without its row", header + a, false},
        {"a bench with two rows", header + a + b + b, false},
        {"a row for a program that is not there", header + a + b + "| `c_bench` | `c_bench` | 1 | 2 |\n", false},
        {"a row without its goal", header + a + "| `b_bench` | `b_bench` |  | 2026-12-25: 0.8 |\n", false},
        {"a row with an earlier run",
         header + a + "| `b_bench` | `b_bench` | ≤ 4 | 2026-12-25: 0.8; 2026-12-24: 0.9 |\n", false},
        {"a dated paragraph", header + a + b + "\nOn main `74a211f` the start was 1.40 × the floor.\n", false},
        {"a dated line", header + a + b + "\nLatest (2026-12-25 05:24): −3.6 MiB kept.\n", false},
        {"a second table", header + a + b + "\n| day | figure |\n|---|---|\n| 2026-12-20 | 1.73 |\n", false},
    };
    for (const Case& c : cases) {
        // A new directory for each case, removed at the end of the pass, so no README carries over
        // to the next.
        QTemporaryDir dir;
        ASSERT_TRUE(writeFixtureFile(dir, QStringLiteral("a_bench.cpp"), "// a\n"));
        ASSERT_TRUE(writeFixtureFile(dir, QStringLiteral("b_bench.cpp"), "// b\n"));
        ASSERT_TRUE(writeFixtureFile(dir, QStringLiteral("README.md"), c.readme));
        const auto faults = checkBenchReadme(dir.path());
        // Only whether there are faults is compared, not which; the description is printed so that
        // a failure shows what was found.
        EXPECT_EQ(faults.empty(), c.holds) << c.what << "\n" << describeFaults(faults);
    }
}

} // namespace
