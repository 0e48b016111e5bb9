// One automation command sent from outside, as a script sends it: "packet", a python3 client
// of the packet socket; "http", curl posting to the HTTP command server. It starts at once
// (the servers answer from this test's event loop) and answer() waits for the reply. The
// arguments after the window ID are words: the packet's data joins them with NUL (a path
// and a mode, say), the HTTP request's DATA with blanks.
//
//   RemoteCommand c;
//   QVERIFY(c.start("http", "SendTextFile", id, {path.toUtf8()}));
//   QCOMPARE(c.answer(), QByteArray("False"));
#pragma once

#include "ClientProcess.h"
#include "RemoteClientScript.h"
#include "TcpPeer.h"
#include "automation/ScriptCommands.h"
#include "prefs/AppPrefs.h"
#include "prefs/PreferencesNew.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <memory>

class RemoteCommand {
public:
    // The servers' ports: the packet socket's and the HTTP server's.
    struct Ports {
        qint64 packet = 0;
        qint64 http = 0;
    };

    // For a program this test runs: both servers on, each on a free port, written to the
    // preferences it reads (notifications and the update check off). False when they could
    // not be written.
    static bool writeProgramPreferences(Ports& ports)
    {
        ports = {freeLocalPort(), freeLocalPort()};
        PreferencesNew prefs(QStringLiteral("Quillmar"));
        prefs.Put(QStringLiteral("Pref_AllowNotifications"), false);
        prefs.Put(QStringLiteral("Pref_UpdateCheck"), false);
        prefs.Put(QStringLiteral("Pref_RemoteSocketEnable"), true);
        prefs.Put(QStringLiteral("Pref_RemoteSocketPort"), ports.packet);
        prefs.Put(QStringLiteral("Pref_HTTPSocketEnable"), true);
        prefs.Put(QStringLiteral("Pref_HTTPSocketPort"), ports.http);
        return prefs.WriteFile();
    }

    // To the servers of this test's own application.
    bool start(const QString& channel, const QString& name, qint64 window, const QList<QByteArray>& words)
    {
        const AppPrefs* prefs = AppPrefs::current();
        return prefs && start(channel, name, window, words, Ports{prefs->Pref_RemoteSocketPort, prefs->Pref_HTTPSocketPort});
    }

    // To the servers listening on `ports` (a program the test runs).
    bool start(const QString& channel, const QString& name, qint64 window, const QList<QByteArray>& words, Ports ports)
    {
        const ScriptCommand* command = ScriptCommands::byName(name);
        if (!command)
            return false;
        m_channel = channel;
        m_client = std::make_unique<ClientProcess>();
        if (channel == "packet") {
            return m_client->python(remoteClientScript(R"PY(
s = conn()
s.settimeout(600)
ask(s, 1, int(sys.argv[2]), int(sys.argv[3]), bytes.fromhex(sys.argv[4]))
)PY"),
                                    {QString::number(ports.packet), QString::number(command->opCode),
                                     QString::number(window), QString::fromLatin1(words.join('\0').toHex())});
        }
        QByteArrayList data;
        for (const QByteArray& word : words)
            data << QUrl::toPercentEncoding(QString::fromUtf8(word));
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(ports.http);
        const QByteArray body = "WINID=" + QByteArray::number(window) + "&CMD=" + command->httpName + "&DATA=" + data.join('+');
        return m_client->start(QStringLiteral("curl"),
                               {"-s", "--max-time", "600", "--data-binary", QString::fromUtf8(body), url});
    }

    bool finished() const { return m_client && m_client->finished(); }

    // The reply's data ("True", "False", a text; empty for a command without a result), or
    // what went wrong in brackets.
    QByteArray answer()
    {
        if (!m_client || !m_client->waitFinished())
            return "(no answer)";
        const QByteArray out = m_client->output();
        if (m_channel == "packet") {
            const QList<QByteArray> reply = out.trimmed().split(' ');
            if (reply.value(0) != "REPLY" || reply.size() < 4)
                return "(no reply) " + out + m_client->errors();
            return QByteArray::fromHex(reply.value(4));
        }
        const qsizetype from = out.indexOf("<pre>"), to = out.indexOf("</pre>", from);
        return from < 0 || to < 0 ? "(no response) " + out : out.mid(from + 5, to - from - 5);
    }

private:
    QString m_channel;
    std::unique_ptr<ClientProcess> m_client;
};
