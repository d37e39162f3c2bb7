// The sign-in listener's judgement of the bytes a connection sent: only a GET of the callback
// path carrying exactly the expected state is ever a callback, and its URL is on the listener.
#include "fuzz/FuzzInput.h"
#include "platform/OAuthLoopback.h"

#include <QUrlQuery>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Kind = lumetra::OAuthLoopback::Request::Kind;
    const QByteArrayView bytes = lumetra::fuzz::bytes(data, size);
    const lumetra::OAuthLoopback::Request request =
        lumetra::OAuthLoopback::judge(bytes, 8123, u"st4te"_s);
    if (request.kind == Kind::Callback) {
        lumetra::fuzz::require(bytes.startsWith("GET "));
        lumetra::fuzz::require(request.url.port() == 8123);
        lumetra::fuzz::require(request.url.path() == u"/auth/callback"_s);
        lumetra::fuzz::require(QUrlQuery(request.url).allQueryItemValues(u"state"_s).size() == 1);
    }
    if (bytes.size() > lumetra::OAuthLoopback::maxRequestBytes)
        lumetra::fuzz::require(request.kind == Kind::TooLarge);
    return 0;
}
