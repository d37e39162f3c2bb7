#pragma once

namespace lumetra {

// Why a window shows its scenario without letting it change.
enum class ReadOnlyReason {
    // Shared with the signed-in account for viewing.
    Shared,
    // Its file may not be written; Save As gives an editable copy.
    File,
};

} // namespace lumetra
