// The hints on a learner's mistakes: each kind of mistake put into the
// programs of our own (tests/corpus and tests/debugger) at up
// to PER_KIND places (default 8) with a fixed seed, each copy checked by
// the real a68g as `zorvik --check` checks it, and the table of what the
// hints made of them: of the copies a68g refuses, how many get a hint,
// how many at the place a teacher points at (on its line; at the very
// place), how many a fix, and of the fixes how many give back the program
// (its bytes, or a program a68g accepts that prints the same).
//
//   bench_hints [PER_KIND] [--copies]    --copies lists each copy whose hint
//                                        misses (or does not offer the name
//                                        meant first), with a68g's message
//                                        and the hint
#include "learnermistakes.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString a68g = ::a68g();
    if (a68g.isEmpty()) {
        std::fprintf(stderr, "a68g is not installed\n");
        return 1;
    }
    int perKind = 8;
    bool listCopies = false;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QLatin1String("--copies"))
            listCopies = true;
        else if (a.toInt() > 0)
            perKind = a.toInt();
    }
    const auto programs = programsIn({QStringLiteral(ZORVIK_CORPUS_DIR), QStringLiteral(ZORVIK_DEBUG_PROGRAMS)});
    QList<Mutant> mutants;
    for (const auto& [name, text] : programs)
        mutants << mutantsOf(name, text, perKind);
    QElapsedTimer clock;
    clock.start();
    const QList<MutantOutcome> outcomes = judge(a68g, mutants);
    const double seconds = clock.elapsed() / 1000.0;
    if (listCopies)
        for (qsizetype k = 0; k < mutants.size(); ++k) {
            const Mutant& m = mutants[k];
            const MutantOutcome& o = outcomes[k];
            if (!o.counted || (o.hint && o.atPlace && (!o.fix || o.fixSame) && (m.meant.isEmpty() || o.rightName)))
                continue;
            std::printf("%s %s [%s]\n  a68g: %s\n  hint%s%s: %s\n  places:", qPrintable(m.program), qPrintable(m.what),
                        mistakeName(m.mistake), qPrintable(o.message), o.atLine ? " on the line" : "",
                        o.fix ? (o.fixSame ? ", fix ok" : ", FIX WRONG") : "", qPrintable(o.hintText));
            for (const MistakePlace& p : m.places)
                std::printf(" %d:%d", p.line, p.offset + 1);
            std::printf("%s%s\n", o.fix ? "  fix: " : "", qPrintable(o.fixLabel));
        }
    const std::map<Mistake, MistakeFigures> figures = figuresOf(mutants, outcomes);
    std::printf("hints programs=%lld copies=%lld per_kind=%d seconds=%.1f\n", static_cast<long long>(programs.size()),
                static_cast<long long>(mutants.size()), perKind, seconds);
    std::printf("| mistake put in | copies (refused) | a hint | at the place (exact) | a fix offered | the fix gives "
                "back the program (its bytes) |\n|---|---|---|---|---|---|\n");
    for (const Mistake m : allMistakes()) {
        const auto found = figures.find(m);
        if (found == figures.end())
            continue;
        const MistakeFigures& f = found->second;
        std::printf("| %s | %d (%d) | %.0f%% | %.0f%% (%.0f%%) | %.0f%% | ", mistakeName(m), f.copies, f.counted,
                    f.percent(f.hints, f.counted), f.percent(f.atLine, f.counted), f.percent(f.atPlace, f.counted),
                    f.percent(f.fixes, f.counted));
        if (f.fixes == 0)
            std::printf("– |");
        else
            std::printf("%.0f%% (%.0f%%) |", f.percent(f.fixesSame, f.fixes), f.percent(f.fixesExact, f.fixes));
        if (m == Mistake::MisspeltName)
            std::printf(" the name meant offered first: %.0f%%", f.percent(f.rightNames, f.counted));
        std::printf("\n");
    }
    return 0;
}
