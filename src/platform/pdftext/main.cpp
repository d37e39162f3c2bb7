// lumetra-pdf-text: the text of the PDF on standard input, page after page, on standard output.
// Run by PdfText in a child process, so that a document that exhausts memory or time ends only
// this process. Its first act bounds its own address space; the parent bounds its time.
// Usage: lumetra-pdf-text ENOUGH SPACE: no page is read once ENOUGH characters that are not white
// space were, and SPACE bytes of address space may be mapped beyond what is mapped at the start
// (the libraries, and a sanitizer's shadow when there is one).
#include <QBuffer>
#include <QCoreApplication>
#include <QPdfDocument>
#include <QString>
#include <QTextBoundaryFinder>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum Status { Done = 0, Usage = 2, Unreadable = 3, Locked = 4 };

void limitAddressSpace(rlim_t beyond)
{
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    const rlim_t wanted = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + beyond;
    if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max)
        limit.rlim_cur = wanted;
    else
        limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
}

// Characters that survive any trimming of white space, each a user-perceived character.
qsizetype solidCharacters(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        if (!text.at(start).isSpace())
            ++count;
        start = end;
    }
    return count;
}

QByteArray readAll(FILE *input)
{
    QByteArray bytes;
    char buffer[65536];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, input))
        bytes.append(buffer, qsizetype(n));
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return Usage;
    limitAddressSpace(rlim_t(std::strtoull(argv[2], nullptr, 10)));
    const qsizetype enough = std::strtoll(argv[1], nullptr, 10);
    QCoreApplication application(argc, argv);

    QByteArray bytes = readAll(stdin);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const QPdfDocument::Error error = document.error();
    if (error == QPdfDocument::Error::IncorrectPassword ||
        error == QPdfDocument::Error::UnsupportedSecurityScheme)
        return Locked;
    if (error != QPdfDocument::Error::None || document.status() != QPdfDocument::Status::Ready)
        return Unreadable;

    QString text;
    qsizetype solid = 0;
    for (int page = 0; page < document.pageCount() && solid <= enough; ++page) {
        QString pageText = document.getAllText(page).text();
        if (pageText.isEmpty())
            continue;
        pageText.replace(u"\r\n"_s, u"\n"_s);
        pageText.replace(u'\r', u'\n');
        solid += solidCharacters(pageText);
        if (!text.isEmpty())
            text += u"\n\n"_s;
        text += pageText;
    }
    const QByteArray out = text.toUtf8();
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()) ||
        std::fflush(stdout) != 0)
        return EXIT_FAILURE;
    return Done;
}
