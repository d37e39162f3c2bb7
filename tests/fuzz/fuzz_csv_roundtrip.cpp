// Property: a scenario exported as CSV and imported again keeps its moments, activities,
// titles, texts, durations and outcomes; the interface language comes from the first byte.
#include "export/ScenarioExporter.h"
#include "fuzz/FuzzScenario.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/RoundTripContent.h"

#include <cstdio>
#include <exception>

using namespace lumetra;
using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The scope lives until the function returns, so export, import and comparison all run in one
    // language: an odd first byte gives English, an even one French.
    L10n::Scope language(data[0] & 1 ? u"en"_s : u"fr"_s);
    const Scenario scenario = fuzz::scenarioFrom(fuzz::bytes(data + 1, size - 1));
    QSet<QString> moments;
    for (const Moment &moment : scenario.moments())
        moments.insert(moment.id());
    const QByteArray file = ScenarioExporter::data(scenario, ScenarioFormat::csv, false, moments);
    std::string back;
    try {
        back = test::roundTripContent(ScenarioImporter::decode(file, u"export.csv"_s), true);
    } catch (const std::exception &error) {
        // A refused import is turned into text as well, so it fails through the same comparison
        // below and its reason is printed.
        back = std::string("refused: ") + error.what();
    }
    const std::string expected = test::roundTripContent(scenario, true);
    if (back != expected) {
        // The three texts are printed before the failing require so that the difference can be
        // read from the log; fwrite gets an explicit length, so a NUL inside a text does not cut
        // it short.
        for (const auto &[label, text] :
             {std::pair{"file", file.toStdString()}, std::pair{"expected", expected},
              std::pair{"read back", back}}) {
            std::fprintf(stderr, "--- %s\n", label);
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fputc('\n', stderr);
        }
        fuzz::require(false);
    }
    return 0;
}
