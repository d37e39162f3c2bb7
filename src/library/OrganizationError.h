#pragma once

#include "model/UserError.h"

namespace lumetra {

// A refused change to the library's folders; message() is the user text.
class OrganizationError : public UserError
{
public:
    enum class Kind { EmptyFolderName, DuplicateFolderName, FolderNotFound };

    explicit OrganizationError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace lumetra
