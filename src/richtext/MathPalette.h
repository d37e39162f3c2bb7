#pragma once

#include <QList>
#include <QString>

namespace lumetra {

struct MathTemplate
{
    QString label;
    QString code;
    bool operator==(const MathTemplate &) const = default;
};

struct MathCategory
{
    QString name;
    QList<MathTemplate> items;
};

// The ready-made formulas of the formula popover.
namespace MathPalette {

// Built on each call, so that names and labels follow the interface language.
QList<MathCategory> categories();

// `code` with a template appended, a space between them unless `code` is empty or ends with one.
QString appended(const QString &code, const QString &templateCode);
// What the popover would insert: "$…$" or a "$$" block; empty while the code is blank.
QString previewText(const QString &code, bool block);

} // namespace MathPalette

} // namespace lumetra
