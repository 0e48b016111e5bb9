/*
 * Runs an HTTP server script in a child process and learns of it only through its standard output:
 * the port first, then a JSON line per request. readOutput() turns those lines into m_port and
 * m_requests, and runs only when start(), requests() or waitForRequests() calls it. Files go
 * straight into the served folder, so a change needs no word to the process.
 */
#include "VersionServer.h"
#include "TestPython.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Prints "PORT <n>" once listening, then one JSON line per request.
const char* const kServerScript = R"PY(
import http.server, json, sys, urllib.parse

class Handler(http.server.SimpleHTTPRequestHandler):
    def translate_path(self, path):
        return super().translate_path(urllib.parse.urlsplit(path).path or "/")
    def log_request(self, code="-", size="-"):
        pass
    def log_message(self, *args):
        pass
    def send_head(self):
        print(json.dumps({"line": self.requestline, "headers": [[k, v] for k, v in self.headers.items()]}), flush=True)
        return super().send_head()

root = sys.argv[1]
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), lambda *a, **k: Handler(*a, directory=root, **k))
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
)PY";

} // namespace

QList<QByteArray> VersionServer::Request::values(const QByteArray& name) const
{
    QList<QByteArray> out;
    // Header names match in any case; a repeated header gives one value for each time, in the
    // order received.
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            out << v;
    return out;
}

VersionServer::~VersionServer()
{
    // m_root is declared before m_process and so outlives it: the folder goes only after the
    // server has ended.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VersionServer::start()
{
    if (!m_root.isValid())
        return false;
    // Errors go to the test's own error stream, which keeps the parsed output apart from Python's
    // tracebacks.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(testPython(), {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(kServerScript), m_root.path()});
    if (!m_process.waitForStarted(5000))
        return false;
    return QTest::qWaitFor(
        [this] {
            readOutput();
            // A script that dies ends the wait early; the port check after it tells that from
            // success.
            return m_port != 0 || m_process.state() == QProcess::NotRunning;
        },
        30000)
        && m_port != 0;
}

void VersionServer::put(const QString& relativePath, const QByteArray& bytes)
{
    const QString path = QDir(m_root.path()).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void VersionServer::remove(const QString& relativePath)
{
    QFile::remove(QDir(m_root.path()).filePath(relativePath));
}

void VersionServer::readOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    // An unfinished line stays buffered: "PORT 80" followed by "81\n" gives 8081, never 80.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (line.startsWith("PORT ")) {
            m_port = quint16(line.mid(5).toUInt());
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // A line that is no JSON object parses to an empty one and is dropped.
        if (o.isEmpty())
            continue;
        Request r;
        r.line = o.value(QStringLiteral("line")).toString().toUtf8();
        for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray())
            r.headers.append({h.toArray().at(0).toString().toUtf8(), h.toArray().at(1).toString().toUtf8()});
        m_requests << r;
    }
}

QList<VersionServer::Request> VersionServer::requests()
{
    readOutput();
    return m_requests;
}

bool VersionServer::waitForRequests(int count, int timeoutMs)
{
    // The count covers all requests since the start, not just new ones.
    return QTest::qWaitFor([&] { return requests().size() >= count; }, timeoutMs);
}
