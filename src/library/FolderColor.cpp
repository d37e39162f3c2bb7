/*
 * Maps folder colours to their exchanged names, menu labels and display values through one table,
 * which each function here reads directly or through the list built from it. A colour is looked up
 * by its position in the table, while a name is found by searching it from the top.
 */
#include "library/FolderColor.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

struct ColorInfo
{
    FolderColor color;
    const char16_t *name;
    const char16_t *label;
    QRgb rgb;
};

constexpr ColorInfo kColors[] = {
    {FolderColor::Slate, u"slate", u"Ardoise", 0x64748b},
    {FolderColor::Teal, u"teal", u"Sarcelle", 0x0d9488},
    {FolderColor::Green, u"green", u"Vert", 0x16a34a},
    {FolderColor::Amber, u"amber", u"Ambre", 0xd97706},
    {FolderColor::Orange, u"orange", u"Orange", 0xea580c},
    {FolderColor::Rose, u"rose", u"Rose", 0xe11d48},
    {FolderColor::Purple, u"purple", u"Violet", 0x9333ea},
};

// The enum value is the row index, so the rows of kColors must stay in the order of the enum:
// Amber is 3 and reads the fourth row.
const ColorInfo &info(FolderColor color) { return kColors[int(color)]; }

} // namespace

const QList<FolderColor> &allFolderColors()
{
    static const QList<FolderColor> colors = [] {
        QList<FolderColor> list;
        for (const ColorInfo &entry : kColors)
            list.append(entry.color);
        return list;
    }();
    return colors;
}

QString folderColorName(FolderColor color) { return QString::fromUtf16(info(color).name); }

FolderColor folderColorFromName(const QString &name)
{
    const QString clean = name.trimmed().toLower();
    for (const ColorInfo &entry : kColors) {
        if (clean == QStringView(entry.name))
            return entry.color;
    }
    return FolderColor::Slate;
}

// QColor::fromRgb ignores the alpha bits, so table values without them, such as 0x64748b, still
// give opaque colours.
QColor folderDisplayColor(FolderColor color) { return QColor::fromRgb(info(color).rgb); }

QString folderColorLabel(FolderColor color)
{
    return L10n::tr(QString::fromUtf16(info(color).label));
}

} // namespace lumetra
