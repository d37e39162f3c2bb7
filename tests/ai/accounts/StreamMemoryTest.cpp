// The memory a hostile or endless event stream can make the application hold, measured on the
// process itself against a server that writes its body as the client reads it.
#include "ai/accounts/ChatGPTAPI.h"
#include "ai/clients/AIClient.h"
#include "model/UserError.h"
#include "support/ProcStatus.h"
#include "support/RunTask.h"
#include "support/ai/accounts/RedirectingAccess.h"

#include <QFile>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMeasurable = false;
#else
constexpr bool kMeasurable = true;
#endif
#else
constexpr bool kMeasurable = true;
#endif

// One connection at a time: the request is read, then the head and `body` repeated until
// `limit` bytes were written or the client hung up. Plain sockets on a thread of its own, so
// that nothing it sends waits in this process's memory.
class EndlessStream
{
public:
    EndlessStream()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~EndlessStream()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_port; }

    void serve(QByteArray head, QByteArray body, qint64 limit)
    {
        if (m_thread.joinable())
            m_thread.join();
        m_thread = std::thread([this, head, body, limit] {
            // A connection that closes without a request (the client's spare) is skipped.
            for (int attempt = 0; attempt < 4; ++attempt) {
                const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    return;
                const timeval patience{5, 0};
                ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
                ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
                const bool served = answer(client, head, body, limit);
                ::close(client);
                if (served)
                    return;
            }
        });
    }

private:
    static bool answer(int client, const QByteArray &head, const QByteArray &body, qint64 limit)
    {
        QByteArray request;
        char buffer[65536];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.append(buffer, n);
        }
        bool open = ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
        // Pieces of about 64 kB, like a busy server's writes.
        const QByteArray piece = body.repeated(std::max<qsizetype>(1, 65536 / body.size()));
        qint64 sent = 0;
        while (open && sent < limit) {
            const ssize_t n = ::send(client, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
            open = n > 0;
            sent += std::max<ssize_t>(n, 0);
        }
        return true;
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// Starts a new peak: the high-water mark becomes the present resident size.
bool resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

const QByteArray streamHead = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                              "Connection: close\r\n\r\n";

struct Flood
{
    const char *name;
    QByteArray body;
};

void PrintTo(const Flood &flood, std::ostream *out) { *out << flood.name; }

const QByteArray longText(5000, 'x');

const Flood floods[] = {
    {"SmallDataLinesOfOneEndlessEvent", "data: x\n"},
    {"EmptyDataLines", "data:\n"},
    {"CommentLines", ":\n"},
    {"LinesOf5000Characters", "data: " + longText + "\n"},
    {"OneLineWithoutEnd", longText},
    // One object that both readers take for a piece of the answer.
    {"SmallCompleteEvents",
     "data: {\"type\":\"response.output_text.delta\",\"delta\":\"" + QByteArray(200, 'y') +
         "\",\"choices\":[{\"delta\":{\"content\":\"" + QByteArray(200, 'y') + "\"}}]}\n\n"},
    {"AnEndlessEventName", "event: " + longText},
};

// The two readers of streamed answers: ChatGPT's Responses events, and the local servers'
// chat chunks.
enum class Reader { ChatGPT, LocalServer };

void PrintTo(Reader reader, std::ostream *out)
{
    *out << (reader == Reader::ChatGPT ? "ChatGPT" : "LocalServer");
}

class StreamMemory : public ::testing::TestWithParam<std::tuple<Reader, Flood>>
{
};

} // namespace

// Whatever the length of its lines, an endless stream is cut with at most 60 MB held above the
// idle process, and the memory goes back once the reply has ended. Each flood runs in a process
// of its own under ctest, so that none inherits another's heap.
TEST_P(StreamMemory, PeakStaysBoundedAndMemoryComesBack)
{
    if (!kMeasurable)
        GTEST_SKIP() << "the sanitizers' own memory hides the reader's";
    const Reader reader = std::get<0>(GetParam());
    EndlessStream server;
    test::RedirectingAccess access{server.port()};
    const NetworkSession session{&access, nullptr, 1.0};
    const AIConfiguration local{u"lmstudio"_s,
                                u"http://127.0.0.1:"_s + QString::number(server.port()) + u"/v1"_s,
                                u"m"_s, AIEffort::low};
    const auto ask = [&] {
        try {
            if (reader == Reader::ChatGPT)
                test::runTask(ChatGPTAPI::response(u"gpt-x"_s, AIEffort::low, u"s"_s, u"p"_s,
                                                   u"t"_s, session));
            else
                test::runTask(AIClient::generate(u"s"_s, u"p"_s, local, {}, session));
        } catch (const UserError &error) {
            return error.message();
        }
        return u"answered"_s;
    };
    // The first request loads what every later one shares.
    server.serve(streamHead,
                 reader == Reader::ChatGPT
                     ? "data: {\"type\":\"response.output_text.delta\",\"delta\":\"Bonjour\"}\n\n"
                       "data: {\"type\":\"response.completed\"}\n\n"
                     : "data: {\"choices\":[{\"delta\":{\"content\":\"Bonjour\"}}]}\n\n"
                       "data: [DONE]\n\n",
                 100);
    ASSERT_EQ(ask(), u"answered"_s);

    const long idle = test::statusKilobytes("VmRSS:");
    ASSERT_TRUE(resetPeak());
    server.serve(streamHead, std::get<1>(GetParam()).body, 60'000'000);
    EXPECT_NE(ask(), u"answered"_s);
    const long peak = test::statusKilobytes("VmHWM:");
    const long after = test::statusKilobytes("VmRSS:");
    RecordProperty("peak_kB", int(peak - idle));
    RecordProperty("after_kB", int(after - idle));
    EXPECT_LE(peak - idle, 60'000) << "peak above idle, kB";
    // What a reply used to keep was hundreds of megabytes; a few more under a loaded machine's
    // allocator timing are not the fault.
    EXPECT_LE(after - idle, 32'000) << "kept after the reply, kB";
}

INSTANTIATE_TEST_SUITE_P(Floods, StreamMemory,
                         ::testing::Combine(::testing::Values(Reader::ChatGPT, Reader::LocalServer),
                                            ::testing::ValuesIn(floods)),
                         [](const ::testing::TestParamInfo<std::tuple<Reader, Flood>> &info) {
                             return std::string(std::get<0>(info.param) == Reader::ChatGPT
                                                    ? "ChatGPT"
                                                    : "Local") +
                                    std::get<1>(info.param).name;
                         });
