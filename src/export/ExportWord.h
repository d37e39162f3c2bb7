#pragma once

#include "export/ExportContent.h"
#include "model/Scenario.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace lumetra {

// The writer of one Word export: WordprocessingML written by concatenation. One instance renders
// one body; the package then reads the links and ordered lists the body met, so that every id the
// body refers to exists.
class ExportWord
{
public:
    struct RunStyle
    {
        bool bold = false;
        bool italic = false;
        bool caps = false;
        std::optional<QString> color = std::nullopt;
        std::optional<int> size = std::nullopt; // half-points
        std::optional<QString> font = std::nullopt;
        std::optional<QString> style = std::nullopt; // character style id

        // The run properties element, or "" for the plain style.
        QString xml() const;
        bool operator==(const RunStyle &) const = default;
    };

    struct Cell
    {
        QString xml;
        int width = 0;
        std::optional<QString> fill = std::nullopt;
        int span = 1;
        std::optional<QString> borders = std::nullopt;
    };

    struct ParagraphOptions
    {
        std::optional<QString> style = std::nullopt;
        bool keepNext = false;
        std::optional<int> numbering = std::nullopt;
        std::optional<QString> border = std::nullopt;
        std::optional<QString> fill = std::nullopt;
        std::optional<QString> spacing = std::nullopt;
        std::optional<QString> indent = std::nullopt;
        std::optional<QString> align = std::nullopt;
    };

    explicit ExportWord(ExportContent content);

    const ExportContent content;
    QStringList links;
    int orderedLists = 0;

    // Throws the payload's JSON writer error.
    static QByteArray document(const Scenario &scenario, bool students, const QDateTime &date);
    // The ten package parts in archive order, the payload last.
    static QList<std::pair<QString, QString>> parts(const Scenario &scenario, bool students,
                                                    const QDateTime &date);
    static QString styles(const QString &namespaceW);

    // The inside of w:body before the section properties.
    QString build(const QDateTime &date);

    static QString run(const QString &text, const RunStyle &style);
    static QString paragraph(const QString &runs);
    static QString paragraph(const QString &runs, const ParagraphOptions &options);
    static QString spacer(int points);
    static QString line(const QString &edge, const QString &color, int size);
    static QString table(const QList<QList<Cell>> &rows, const QList<int> &columns,
                         const QString &borders, std::pair<int, int> margins, bool cantSplit,
                         std::optional<int> height);
    static QString fiche(const QList<ExportContent::Fact> &facts, const QString &fill);
    // Every border switched off.
    static const QString &none();
    // The attribute text of w:spacing.
    static QString spacing(int before, int after);

    QString inlineRuns(const QString &text, const RunStyle &style);
    QString markdown(const QString &text, const RunStyle &style);

private:
    QString cover() const;
    QString keyFacts() const;
    QString chronology() const;
    QString chapter(const ExportContent::Part &part);
    QString activityCard(const ExportContent::Step &step);
};

} // namespace lumetra
