/*
 * Hands a URL to the desktop and, when the callback reports failure, shows a message with the
 * address instead. The mailto check picks both the wording and how much of the address is shown.
 */
#include "platform/OpenUrl.h"

#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"

#include <QPointer>
#include <QWidget>

namespace OpenUrl {

namespace {

bool isMail(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString shownAddress(const QUrl& url)
{
    // For "mailto:info?subject=Hi" path() gives "info"; a web URL keeps its query.
    return isMail(url) ? url.path() : url.toString();
}

void showAddress(const QUrl& url, QWidget* parent)
{
    Prompter::Message m;
    m.title = QStringLiteral("Quillmar");
    m.icon = Prompter::Icon::Caution;
    m.parent = parent;
    m.selectable = true;
    if (isMail(url)) {
        m.text = QStringLiteral("No mail program could be opened.");
        m.explanation = QStringLiteral("Write to this address:\n") + shownAddress(url);
    } else {
        m.text = QStringLiteral("No web browser could be opened.");
        m.explanation = QStringLiteral("Open this address in a browser:\n") + shownAddress(url);
    }
    seams().prompter().message(m);
}

// The callback holds its own copy of url, so it does not depend on the caller's reference still
// being alive.
void orShowAddress(const QUrl& url, QWidget* parent)
{
    // The message goes over the window while it is there, alone once it went.
    seams().desktop().openUrl(url, [url, owner = QPointer<QWidget>(parent)](bool opened) {
        if (!opened)
            showAddress(url, owner);
    });
}

} // namespace OpenUrl
