// HelpPages: where the help pages are. They are the program's own HTML files in the folder
// "Help" of its resources: "index.html", the start page, and one page per topic that a
// window opens ("SerialPort.html", "Scripting.html", ...).
//
//   seams().desktop().openUrl(HelpPages::browserUrl("SerialPort"));
#pragma once

#include <QString>
#include <QUrl>

namespace HelpPages {

// "Help/index.html" among the resources; empty when it is missing.
QString indexFile();
// The topic's own page, or empty when the topic has none (or is not a plain name).
QString topicFile(const QString& topic);
// What the browser opens for a topic: the topic's page, else the start page with "#" and
// the topic (the "#" also for an empty topic); empty when the start page is missing.
QUrl browserUrl(const QString& topic);

} // namespace HelpPages
