#pragma once

#include "model/UserError.h"

#include <QString>

#include <exception>
#include <memory>
#include <utility>

namespace lumetra {

// A built-in catalogue as loaded once: either its value or the error that prevented loading.
// The error is kept as thrown so that every later reader gets the very same failure.
template <typename T> class CatalogResult
{
public:
    static CatalogResult success(T value)
    {
        CatalogResult result;
        result.m_value = std::make_shared<const T>(std::move(value));
        return result;
    }
    static CatalogResult failure(std::exception_ptr error)
    {
        CatalogResult result;
        result.m_error = std::move(error);
        return result;
    }

    bool hasValue() const { return m_value != nullptr; }
    // The catalogue, or nullptr when loading failed.
    const T *value() const { return m_value.get(); }
    // The catalogue; rethrows the loading error when there is none.
    const T &get() const
    {
        if (!m_value)
            std::rethrow_exception(m_error);
        return *m_value;
    }
    // The user text of the loading error, empty when the catalogue loaded.
    QString errorMessage() const
    {
        if (m_value || !m_error)
            return {};
        try {
            std::rethrow_exception(m_error);
        } catch (const UserError &error) {
            return error.message();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
    }

private:
    CatalogResult() = default;
    std::shared_ptr<const T> m_value;
    std::exception_ptr m_error;
};

} // namespace lumetra
