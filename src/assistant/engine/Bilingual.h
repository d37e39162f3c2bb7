#pragma once

#include "model/L10n.h"

#include <QString>

namespace lumetra {

// A text the engine writes for the model in both interface languages; the model is addressed in
// the teacher's own, so these do not go through the string tables.
template <typename T> struct Bilingual
{
    T fr;
    T en;
};

inline bool englishInterface() { return L10n::language() == QStringLiteral("en"); }

template <typename T> const T &in(const Bilingual<T> &text)
{
    return englishInterface() ? text.en : text.fr;
}

} // namespace lumetra
