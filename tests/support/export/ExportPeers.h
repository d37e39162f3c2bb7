#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra::test {

// Result of an outside program run on our files.
struct PeerRun
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs a program with arguments and optional standard input; nullopt when it cannot start.
std::optional<PeerRun> runPeer(const QString &program, const QStringList &arguments,
                               const QByteArray &input = {});

// A python3 that can import openpyxl, or an empty string.
QString pythonWithOpenpyxl();

// Writes bytes to a new file in the test's temporary home and returns its path.
QString writeTemporary(const QString &name, const QByteArray &bytes);

} // namespace lumetra::test

namespace lumetra::test {

// What openpyxl reads from an .xlsx: the sheet names and the first sheet's cell values ("" for
// an empty cell). nullopt with a reason in skip when python3 or openpyxl is absent.
struct WorkbookRead
{
    QStringList sheets;
    QList<QStringList> rows;
};
std::optional<WorkbookRead> readWithOpenpyxl(const QByteArray &xlsx, QString *skip);

} // namespace lumetra::test
