/*
 * Turns a topic name into the address of a local help page, and falls back to the start page with
 * the topic as its fragment when no page is found.
 */
#include "windows/HelpPages.h"

#include "controls/Resources.h"

#include <QRegularExpression>

namespace HelpPages {

QString indexFile()
{
    return Resources::locate(QStringLiteral("Help/index.html"));
}

QString topicFile(const QString& topic)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    // The topic becomes part of a path, so names with slashes or dots are refused before the
    // lookup. "index" is refused too, which sends browserUrl() to its start page branch.
    if (!plainName.match(topic).hasMatch() || topic.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0)
        return QString();
    return Resources::locate(QStringLiteral("Help/") + topic + QStringLiteral(".html"));
}

QUrl browserUrl(const QString& topic)
{
    if (const QString page = topicFile(topic); !page.isEmpty())
        return QUrl::fromLocalFile(page);
    const QString index = indexFile();
    if (index.isEmpty())
        return QUrl();
    QUrl url = QUrl::fromLocalFile(index);
    url.setFragment(topic.isNull() ? QString(QLatin1String("")) : topic);
    return url;
}

} // namespace HelpPages
