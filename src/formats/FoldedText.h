#pragma once

#include <QString>
#include <QStringView>

namespace lumetra::FoldedText {

// Case and diacritics folded, U+2019 read as "'", white space runs collapsed to one space, ends
// trimmed: the form in which labels written by people or other tools are compared.
QString token(QStringView text);
QString token(const QString &text);

} // namespace lumetra::FoldedText
