// HTTPCommandDispatcher: answers the commands of the HTTP command server. The command name
// (letter case ignored) finds one automation command; its arguments come from the words of
// the form's DATA, the window ID is passed on as received (a missing window gives the
// command's neutral result), and the reply is the result as text. A name that matches
// nothing, or too few words, is answered with one of the two "*#*#*#" texts. A read takes
// at most what the page shows (QMHTTPServerSocket::MaxResponseBytes) and leaves the rest
// buffered for the next read; a look-ahead copies only what the page shows. Such a read
// waits for its turn at the server; a command that waits needs one of the server's places.
//
//   HTTPCommandDispatcher dispatcher(engine, server);   // becomes server's command handler
//   co_await dispatcher.HTTPSocketCommandReceived(u"Write"_s, 3, {"AT"});
#pragma once

#include "remote/QMHTTPServerSocket.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class ScriptEngine;

class HTTPCommandDispatcher {
public:
    explicit HTTPCommandDispatcher(ScriptEngine& engine) : m_engine(engine) {}

    // Makes a dispatcher the server's command handler; it lives as long as the server's handler.
    // The server learns the commands' kinds too: those that wait (Connect, SendBreak,
    // SendTextFile), those that answer with received data, and the others (Receive and
    // DisplayAppend among them: they wait only for their own text to go through the window).
    static void bind(ScriptEngine& engine, QMHTTPServerSocket& server);
    static HTTPCommandKind commandKind(const QString& command);

    QCoro::Task<HTTPCommandReply> HTTPSocketCommandReceived(QString command, qint64 windowId, QList<QByteArray> args);

private:
    ScriptEngine& m_engine;
};
