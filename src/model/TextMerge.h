#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace lumetra {

// Three-way merge of one text: changes of both sides that touch different parts are both kept;
// changes to the same part must be identical. Tried by lines, then by words.
namespace TextMerge {

// Beyond this many inserted plus removed tokens on one side the difference is not computed and
// the merge of that cut fails: its trace would grow with the square of the distance.
inline constexpr qsizetype maxEditDistance = 4096;

// Canonical equality that normalises only the stretch where the texts differ, and nothing
// when that stretch is already canonical on both sides.
bool sameText(QStringView a, QStringView b);

// No text when the changes collide.
std::optional<QString> merge(const QString &base, const QString &local, const QString &remote);

// Tokens are views into the given text; joined in order they give the text back exactly.
QList<QStringView> lines(QStringView text);
QList<QStringView> words(QStringView text);

// The merged token list (views into the three inputs), or none on a collision.
std::optional<QList<QStringView>> merge3(const QList<QStringView> &base,
                                         const QList<QStringView> &local,
                                         const QList<QStringView> &remote);

} // namespace TextMerge

} // namespace lumetra
