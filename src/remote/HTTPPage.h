// HTTPPage: one page of the HTTP command server: the page's text with its tags filled in, and
// the command's reply shown as text ("&", "<" and ">" escaped) where "<response>" stands. The
// reply is escaped once, as the page is made (a reply that holds none of the three is kept as
// it came, not copied), and the page is held as its pieces in order, which the server sends as
// they are, in large writes, without copying them into one.
//
//   HTTPPage page(successHtml, tags, note);            // tags.response: the reply, unescaped
//   for (const QByteArray& piece : page.pieces())
//       send(piece);                                  // page.size() bytes in all
#pragma once

#include "remote/HTTPForm.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

class HTTPPage {
public:
    // The tags are filled in as HTTPForm::ReplaceTags does ("<version>", "<platform>",
    // "<response>", then "<error>", any letter case), the response escaped; `note` goes after
    // the element that holds the first "<response>" (HTTPForm::afterResponseBlock).
    HTTPPage(QByteArrayView page, const HTTPForm::Tags& tags, QByteArrayView note = {});

    qint64 size() const { return m_size; }
    // The page's bytes, in order; none is empty.
    const std::vector<QByteArray>& pieces() const { return m_pieces; }
    // The whole page in one.
    QByteArray all() const;

private:
    std::vector<QByteArray> m_pieces;
    qint64 m_size = 0;
};
