#pragma once

#include "model/JSONValue.h"

#include <QString>

#include <optional>

namespace lumetra {

// One model offered by a provider.
struct AIModel
{
    QString id;
    std::optional<qint64> size;
    std::optional<QString> name;

    QString label() const;

    // JSON form {"id", "size", "name"}; absent values are left out.
    JSONValue toJSON() const;
    // "id" is required.
    static std::optional<AIModel> fromJSON(const JSONValue &value);

    static bool isOpenAIChatModel(const QString &id);
    static bool isGeminiChatModel(const QString &id);

    bool operator==(const AIModel &) const = default;
};

// A byte count in decimal units ("4.7 GB", "4,7 Go") in the interface language.
QString formattedByteCount(qint64 bytes);

} // namespace lumetra
