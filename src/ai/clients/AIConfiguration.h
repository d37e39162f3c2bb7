#pragma once

#include "ai/clients/AIProvider.h"

#include <QString>
#include <QUrl>

namespace lumetra {

// The active provider configuration. URL operations throw ScenarioError.
struct AIConfiguration
{
    QString provider;
    QString endpoint;
    QString model;
    AIEffort effort = AIEffort::low;

    // The provider this configuration behaves as (unknown raw values are `compatible`).
    AIProvider resolvedProvider() const { return AIProvider::resolved(provider); }

    QUrl baseURL() const;
    bool isReady() const;
    QUrl requestURL() const;
    QUrl modelsURL() const;
    bool isOnThisMac() const;

    bool operator==(const AIConfiguration &) const = default;
};

// The four loopback host spellings that allow plain http.
bool isThisComputerHost(const QString &host);
// Appends one path component whether or not the base path ends with "/".
QUrl appendingPathComponent(const QUrl &base, const QString &component);

} // namespace lumetra
