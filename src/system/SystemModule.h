// SystemModule: a one-line description of the operating system (for the crash report and
// the HTTP server's pages) and the feedback mail link of the crash-report window.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace SystemModule {

// "<system name and version> (Build <kernel version>)", read on the first call.
QString SystemVersion();
// Builds the same text from its parts; an empty build gives "0".
QString SystemVersionText(const QString& platformText, const QString& build, const QString& servicePack);

// The address feedback goes to; a neutral placeholder until the user's settings set one.
QString FeedbackAddress();
void SetFeedbackAddress(const QString& address);

// mailto: link with the subject and a body of three parts separated by empty lines.
QUrl FeedbackLink(const QString& subject, const QStringList& part1, const QStringList& part2,
                  const QStringList& part3);
// Opens FeedbackLink with the desktop's mail program; done learns, from the event loop,
// whether it did.
void SendFeedback(const QString& subject, const QStringList& part1, const QStringList& part2,
                  const QStringList& part3, std::function<void(bool opened)> done);

} // namespace SystemModule
