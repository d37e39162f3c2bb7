/*
 * Drives a Python child process with JSON lines: each command writes one line, then blocks until
 * one line comes back, so answers stay matched to commands. The constructor first takes a line the
 * child sends unasked, with the issuer and the authority's path, and makes this process trust that
 * authority. The other calls build a command's members and unpack the `value` of its answer. A bad
 * answer is recorded as a test failure and does not stop the caller.
 */
#include "support/SiteDouble.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra::test {

namespace {

QString python()
{
    // Only /usr/bin is searched here; the bare name leaves the lookup to PATH.
    const QString system = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    return system.isEmpty() ? u"python3"_s : system;
}

SiteDouble *sharedDouble = nullptr;

} // namespace

SiteDouble::SiteDouble()
{
    // The child's errors show up in the test output, while its standard output stays reserved for
    // answers.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python(), {QStringLiteral(LUMETRA_SOURCE_DIR) +
                                   u"/tests/support/site-double/site_double.py"_s,
                               m_folder.path()});
    if (!m_process.waitForStarted(10000))
        ADD_FAILURE() << "the web service double did not start";
    const JSONValue ready = JSONValue::parse(readLine());
    const JSONObject start = ready.toObject();
    m_issuer = QUrl(start.value(u"issuer"_s).toString(), QUrl::StrictMode);
    m_authority = start.value(u"ca"_s).toString();
    trust(m_authority);
}

// The product's own TLS rules stay untouched: only this process learns the test authority.
void SiteDouble::trust(const QString &caPath)
{
    // This is a copy, so the authority counts only once it is set back as default, and only for
    // connections configured afterwards.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(caPath));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

SiteDouble::~SiteDouble()
{
    // Asks first, then closes the input, and kills only after 5 s. The last wait reaps a killed
    // child before `m_folder`, declared earlier and so destroyed later, is removed.
    m_process.write("{\"cmd\":\"quit\"}\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished();
}

SiteDouble &SiteDouble::shared()
{
    if (!sharedDouble) {
        sharedDouble = new SiteDouble;
        // Runs while the application is being destroyed, so the process object does not linger
        // until static destruction.
        qAddPostRoutine([] {
            delete sharedDouble;
            sharedDouble = nullptr;
        });
    }
    return *sharedDouble;
}

QByteArray SiteDouble::readLine()
{
    // One read may bring only part of a line. The 20 s limit starts again with each piece: a line
    // in two parts 15 s apart is still read whole. If the child stops or stays silent, the result
    // is whatever is buffered, possibly nothing.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running &&
           m_process.waitForReadyRead(20000)) {
    }
    return m_process.readLine().trimmed();
}

JSONValue SiteDouble::command(const QString &name, JSONObject members)
{
    members.insert(u"cmd"_s, name);
    m_process.write(JSONValue(members).toJson(JSONWriteOptions{false}) + '\n');
    const QByteArray line = readLine();
    JSONValue answer;
    try {
        answer = JSONValue::parse(line);
    } catch (const UserError &) {
        ADD_FAILURE() << "unreadable answer of the double: " << line.constData();
        return JSONValue();
    }
    const JSONObject object = answer.toObject();
    // Anything but true counts as a refusal, a missing `ok` included.
    if (object.value(u"ok"_s) != JSONValue(true))
        ADD_FAILURE() << "the double refused " << name.toStdString() << ": "
                      << object.value(u"error"_s).toString().toStdString();
    return object.value(u"value"_s);
}

qint64 SiteDouble::addUser(const QString &username, const QString &email)
{
    const JSONValue answer =
        command(u"addUser"_s, {{u"username"_s, username}, {u"email"_s, email}});
    // An answer without a numeric id gives 0.
    return qint64(answer.toObject().value(u"id"_s).number().value_or(0));
}

std::pair<QString, QString> SiteDouble::issueTokens(qint64 user)
{
    const JSONObject answer = command(u"issueTokens"_s, {{u"user"_s, user}}).toObject();
    return {answer.value(u"access"_s).toString(), answer.value(u"refresh"_s).toString()};
}

void SiteDouble::fault(const QString &endpoint, JSONObject fault)
{
    fault.insert(u"endpoint"_s, endpoint);
    command(u"fault"_s, fault);
}

qint64 SiteDouble::createDesign(qint64 owner, const QString &title, const JSONObject &document,
                                const JSONObject &members)
{
    const JSONValue answer = command(u"createDesign"_s, {{u"owner"_s, owner},
                                                         {u"title"_s, title},
                                                         {u"document"_s, document},
                                                         {u"members"_s, members}});
    return qint64(answer.toObject().value(u"id"_s).number().value_or(0));
}

void SiteDouble::advance(double seconds) { command(u"time"_s, {{u"advance"_s, seconds}}); }

QList<JSONObject> SiteDouble::requests(bool clear)
{
    QList<JSONObject> found;
    for (const JSONValue &request : command(u"requests"_s, {{u"clear"_s, clear}}).toArray())
        found.append(request.toObject());
    return found;
}

JSONValue SiteDouble::design(qint64 id)
{
    // Fetches every design and picks the first with this id.
    for (const JSONValue &design : command(u"designs"_s).toArray()) {
        if (design.toObject().value(u"id"_s) == JSONValue(id))
            return design;
    }
    return JSONValue();
}

} // namespace lumetra::test
