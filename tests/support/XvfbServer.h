// XvfbServer: an X server of the test's own, for a real window on the xcb platform: Xvfb on
// the first free display, one 1024x768 screen, no TCP. Stopped with everything it started
// when it goes.
//
//   XvfbServer x;
//   QVERIFY2(x.start(), x.error().constData());
//   app.setEnv(QStringLiteral("DISPLAY"), x.display());
#pragma once

#include "HelperProcess.h"

#include <QByteArray>
#include <QString>

class XvfbServer {
public:
    bool start();
    QString display() const { return m_display; }  // ":N"
    QByteArray error() { return m_error + m_server.errors(); }

private:
    HelperProcess m_server;
    QString m_display;
    QByteArray m_error;
};
