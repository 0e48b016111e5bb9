// VersionServer: a python3 http.server on 127.0.0.1 (ephemeral port) that serves the files of
// a temporary folder, also to requests sent to it as a proxy ("GET http://host/path"), and
// records each request's line and headers. Stopped in its destructor.
//
//   VersionServer server;
//   QVERIFY(server.start());
//   server.put("version/Quillmar.ver", "2.4.0.3.0.1425\n");
//   ... "http://127.0.0.1:" + server.port() ...
//   QVERIFY(server.waitForRequests(1));
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

class VersionServer {
public:
    struct Request {
        QByteArray line;                   // "GET /version/Quillmar.ver HTTP/1.1"
        QList<QPair<QByteArray, QByteArray>> headers;
        QList<QByteArray> values(const QByteArray& name) const;  // of every header of that name
    };

    VersionServer() = default;
    ~VersionServer();
    VersionServer(const VersionServer&) = delete;
    VersionServer& operator=(const VersionServer&) = delete;

    bool start();
    quint16 port() const { return m_port; }
    // Writes a file below the served folder.
    void put(const QString& relativePath, const QByteArray& bytes);
    void remove(const QString& relativePath);
    QList<Request> requests();
    bool waitForRequests(int count, int timeoutMs = 10000);

private:
    void readOutput();

    QTemporaryDir m_root;
    QProcess m_process;
    QByteArray m_buffer;
    quint16 m_port = 0;
    QList<Request> m_requests;
};
