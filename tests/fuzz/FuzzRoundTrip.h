#pragma once

#include "fuzz/FuzzScenario.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/RoundTrip.h"

#include <cstdio>
#include <exception>

namespace lumetra::fuzz {

// Exports the scenario the input builds, imports the file again and requires the same content;
// the interface language comes from the first byte. On a difference the file and both contents
// go to stderr.
inline int roundTrip(const uint8_t *data, size_t size, ScenarioFormat format,
                     const QString &fileName, bool table)
{
    using namespace Qt::StringLiterals;
    if (size == 0)
        return 0;
    L10n::Scope language(data[0] & 1 ? u"en"_s : u"fr"_s);
    const Scenario scenario = scenarioFrom(bytes(data + 1, size - 1));
    const QByteArray file = test::exported(scenario, format);
    std::string back;
    try {
        back = test::roundTripContent(ScenarioImporter::decode(file, fileName), table);
    } catch (const std::exception &error) {
        back = std::string("refused: ") + error.what();
    }
    const std::string expected = test::roundTripContent(scenario, table);
    if (back != expected) {
        for (const auto &[label, text] :
             {std::pair{"file", file.toStdString()}, std::pair{"expected", expected},
              std::pair{"read back", back}}) {
            std::fprintf(stderr, "--- %s\n", label);
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fputc('\n', stderr);
        }
        require(false);
    }
    return 0;
}

} // namespace lumetra::fuzz
