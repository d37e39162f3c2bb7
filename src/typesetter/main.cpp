// lumetra-typesetter: typesets the application's formulas with the bundled KaTeX in a hidden web
// page. It reads request frames on its standard input and writes one reply frame for each on its
// standard output (richtext/TypesetterFrames.h), one formula at a time; it quits at the end of its
// input, which is also how it learns that the application has gone, and on a frame it cannot read.

#include "richtext/TypesetterFrames.h"
#include "richtext/views/KaTeXPage.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <deque>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace lumetra;

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The frames keep the standard output to themselves: whatever the libraries print goes to
    // the standard error.
    const int frames = ::dup(STDOUT_FILENO);
    if (frames < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    // A write to an application that has gone fails instead of ending the process unseen.
    std::signal(SIGPIPE, SIG_IGN);

    // The page is never shown: no display connection, and images that do not depend on the
    // screen the application is on (the request carries the device pixel ratio). Without a
    // display the offscreen platform has no OpenGL either, so the process never loads a GL
    // driver (llvmpipe alone holds tens of MB): the page is drawn and composited in software,
    // to the same pixels.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The web engine takes its switches after --webEngineArgs. The renderer keeps its sandbox and
    // its zygote; only the zygote kept ready for unsandboxed processes goes, as this process never
    // starts one (the GPU and network services run inside it). JavaScript runs without its
    // compilers, as fast for one small script and with a smaller heap; WebAssembly, which the
    // page never uses, goes with them.
    std::vector<char *> arguments(argv, argv + argc);
    char webEngineArguments[] = "--webEngineArgs";
    char noUnsandboxedZygote[] = "--no-unsandboxed-zygote";
    char liteJavaScript[] = "--js-flags=--lite-mode --no-expose-wasm";
    arguments.push_back(webEngineArguments);
    arguments.push_back(noUnsandboxedZygote);
    arguments.push_back(liteJavaScript);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    QApplication app(count, arguments.data());
    QCoreApplication::setOrganizationName(QStringLiteral("Lumetra"));
    QCoreApplication::setApplicationName(QStringLiteral("lumetra-typesetter"));

    int status = 0;
    // The page goes before the application object, as the web engine asks.
    {
        KaTeXPage page;
        TypesetterFrames::Reader reader;
        std::deque<TypesetterFrames::Request> queue;
        bool busy = false;
        const auto end = [](int code) { QCoreApplication::exit(code); };
        std::function<void()> next = [&] {
            if (busy || queue.empty())
                return;
            busy = true;
            const TypesetterFrames::Request request = queue.front();
            queue.pop_front();
            page.typeset(request.key, [&, id = request.id](FormulaImage image) {
                busy = false;
                if (!writeAll(frames, TypesetterFrames::encode(
                                          TypesetterFrames::Reply{id, std::move(image)}))) {
                    end(0);
                    return;
                }
                // A later turn, so that the page has left its callback.
                QMetaObject::invokeMethod(&app, next, Qt::QueuedConnection);
            });
        };
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[64 * 1024];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                return;
            if (n <= 0) {
                input.setEnabled(false);
                end(0);
                return;
            }
            reader.append(QByteArray(buffer, n));
            while (const std::optional<QByteArray> payload = reader.take()) {
                const std::optional<TypesetterFrames::Request> request =
                    TypesetterFrames::readRequest(*payload);
                if (!request) {
                    input.setEnabled(false);
                    end(2);
                    return;
                }
                queue.push_back(*request);
            }
            if (reader.broken()) {
                input.setEnabled(false);
                end(2);
                return;
            }
            next();
        });
        status = app.exec();
    }
    return status;
}
