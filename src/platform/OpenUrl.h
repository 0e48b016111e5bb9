// OpenUrl: opening a web or mail address with a way out. When the desktop cannot open it
// (no browser, no mail program) a message gives the address as text the user can select
// and copy, so the page or the mail is still within reach.
//
//   OpenUrl::orShowAddress(app->WebsiteUrl);
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace OpenUrl {

// Opens url through the Desktop seam; a failure shows addressMessage(url) (over parent
// while it still exists).
void orShowAddress(const QUrl& url, QWidget* parent = nullptr);

// The message for an address that could not be opened: what failed ("No web browser could
// be opened." / "No mail program could be opened.") and the address itself.
void showAddress(const QUrl& url, QWidget* parent = nullptr);

// The address as shown: a mail address without its "mailto:" and fields, any other URL whole.
QString shownAddress(const QUrl& url);

} // namespace OpenUrl
