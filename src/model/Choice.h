#pragma once

#include <QString>

namespace lumetra {

// One entry of a pedagogical list: the code stored in the document and its label.
struct Choice
{
    QString id;
    QString label;

    bool operator==(const Choice &other) const = default;
};

} // namespace lumetra
