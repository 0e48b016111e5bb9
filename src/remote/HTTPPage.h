// HTTPPage: one page of the HTTP command server as it goes out: the page's text with its tags
// filled in, the command's reply shown as text ("&", "<" and ">" escaped) where "<response>"
// stands. A reply may hold a megabyte, five once escaped: the page keeps the reply as it came
// and escapes it as the client takes the page, a block at a time, so a page holds little more
// than its reply however it is escaped, and its size is known before the first byte goes.
//
//   HTTPPage page(successHtml, tags, note);          // tags.response: the reply, unescaped
//   char block[4096];
//   for (qint64 at = 0, n; (n = page.read(at, block, sizeof block)) > 0; at += n)
//       send(block, n);                             // page.size() bytes in all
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
    // Copies up to `most` bytes of the page from `at` on; the bytes copied, 0 at the end.
    // Reads that follow each other cost no more than the bytes they copy.
    qint64 read(qint64 at, char* to, qint64 most);
    // The whole page.
    QByteArray all();

    // `text` as HTML text: "&", "<" and ">" escaped.
    static QByteArray escaped(QByteArrayView text);
    static qint64 escapedSize(QByteArrayView text);

private:
    struct Part {
        QByteArray literal;  // page text; empty for the response
        bool response = false;
    };
    void seek(qint64 at);

    std::vector<Part> m_parts;
    QByteArray m_response;  // unescaped
    qint64 m_responseSize = 0;  // escaped
    qint64 m_size = 0;
    // Where the next read goes on: the part, the byte within it (of the unescaped response
    // in a response part) and, within an escaped byte, how much of its entity went.
    qint64 m_at = 0;
    size_t m_part = 0;
    qsizetype m_offset = 0;
    int m_entityDone = 0;
};
