/*
 * Rethrows the stored exception to read its text by type, so the pointer passed in must not be
 * null.
 */
#include "ai/accounts/AIFailureMessage.h"

#include "model/UserError.h"

namespace lumetra {

QString failureMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UserError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace lumetra
