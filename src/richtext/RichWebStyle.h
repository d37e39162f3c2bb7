#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace lumetra {

// The colours and fonts of the rich web page's base style sheet. The page's engine knows neither
// color-mix() nor the system's colour keywords, so every tint is computed here as rgba().
struct RichWebStyle
{
    QColor text = QColor(0x1d, 0x1d, 0x1f);
    QColor link = QColor(0x00, 0x66, 0xcc);
    QString fontFamily = QStringLiteral("sans-serif");
    QString monospaceFamily = QStringLiteral("monospace");
    bool dark = false;

    static RichWebStyle fromPalette(const QPalette &palette, const QFont &font);

    // The base style sheet: sixteen rules joined with line feeds.
    QString sheet() const;
    // Changes whenever the sheet would, so a new palette reloads the page.
    QString signature() const;

    bool operator==(const RichWebStyle &) const = default;
};

} // namespace lumetra
