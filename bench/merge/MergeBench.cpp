// Timings of the scenario merge and of the text merge. Run:
//   build/release/bench/merge/bench_merge
//   bench/merge/textmerge-vs-git.sh build/release   (the text merge beside git merge-file -p)

#include "model/TextMerge.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Deterministic pseudo-random numbers, so every run merges the same inputs.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint32_t next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(m_state >> 33);
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }

private:
    std::uint64_t m_state;
};

const QStringList &vocabulary()
{
    static const QStringList words{
        u"les"_s, u"élèves"_s, u"lisent"_s, u"un"_s, u"texte"_s, u"puis"_s, u"débattent"_s,
        u"en"_s, u"groupe"_s, u"l’enseignant"_s, u"présente"_s, u"la"_s, u"consigne"_s,
        u"chaque"_s, u"équipe"_s, u"rédige"_s, u"une"_s, u"synthèse"_s, u"à"_s, u"partir"_s,
        u"des"_s, u"documents"_s, u"activité"_s, u"évaluation"_s, u"formative"_s, u"minutes"_s};
    return words;
}

QString sentence(Random &random, int line)
{
    QString text = u"Ligne %1 :"_s.arg(line);
    const int count = 6 + random.below(8);
    for (int i = 0; i < count; ++i)
        text += u' ' + vocabulary().at(random.below(int(vocabulary().size())));
    return text + u'\n';
}

struct TextCase
{
    QString base, local, remote;
};

// 10,000 lines; each side edits, inserts or deletes about one line in 50, the two sides
// never within three lines of each other, so that git and this merge both merge cleanly.
TextCase makeText()
{
    Random random(42);
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines.append(sentence(random, i));
    TextCase c;
    c.base = lines.join(QString());
    const auto edit = [&](int offset, const QString &tag) {
        QStringList side = lines;
        for (int i = int(side.size()) - 1 - ((int(side.size()) - 1 - offset) % 50); i >= 0; i -= 50) {
            switch (i / 50 % 5) {
            case 0:
                side.insert(i, tag + u" ajout\n"_s);
                break;
            case 1:
                side.removeAt(i);
                break;
            default:
                side[i] = side[i].chopped(1) + u' ' + tag + u'\n';
            }
        }
        return side.join(QString());
    };
    c.local = edit(10, u"local"_s);
    c.remote = edit(35, u"distant"_s);
    return c;
}

const TextCase &textCase()
{
    static const TextCase c = makeText();
    return c;
}

void textMerge(benchmark::State &state)
{
    const TextCase &c = textCase();
    for (auto _ : state) {
        auto merged = TextMerge::merge(c.base, c.local, c.remote);
        benchmark::DoNotOptimize(merged);
        if (!merged)
            state.SkipWithError("the text merge collided");
    }
}
BENCHMARK(textMerge)->Name("TextMerge/10000-lines")->Unit(benchmark::kMillisecond);

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// Writes base, local, remote and this merge's result for the side-by-side script.
int writeTextFiles(const QString &folder)
{
    const TextCase &c = textCase();
    const auto merged = TextMerge::merge(c.base, c.local, c.remote);
    QDir().mkpath(folder);
    const bool ok = merged && writeFile(folder + u"/base.txt"_s, c.base)
                    && writeFile(folder + u"/local.txt"_s, c.local)
                    && writeFile(folder + u"/remote.txt"_s, c.remote)
                    && writeFile(folder + u"/merged.txt"_s, *merged);
    if (!ok)
        std::fprintf(stderr, "could not write the text files\n");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-text-files") == 0)
        return writeTextFiles(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
