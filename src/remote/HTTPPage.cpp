#include "remote/HTTPPage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Whether any of the eight bytes of `word` is '&', '<' or '>': most words of a reply hold
// none of them, so most of it is passed over eight bytes a step.
bool pageWordNeedsEscape(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const auto holds = [&](char c) {
        const quint64 x = word ^ (ones * uchar(c));
        return (x - ones) & ~x & highs;  // a byte of x is 0
    };
    return holds('&') | holds('<') | holds('>');
}

bool pageNeedsEscape(char c)
{
    return c == '&' || c == '<' || c == '>';
}

QByteArrayView pageEntity(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return {};
    }
}

quint64 pageWordAt(const char* at)
{
    quint64 word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// How many bytes from `from` on, at most `most`, need no escape.
qsizetype pagePlainRun(const char* from, qsizetype most)
{
    qsizetype run = 0;
    while (run + 8 <= most && !pageWordNeedsEscape(pageWordAt(from + run)))
        run += 8;
    while (run < most && !pageNeedsEscape(from[run]))
        ++run;
    return run;
}

} // namespace

HTTPPage::HTTPPage(QByteArrayView page, const HTTPForm::Tags& tags, QByteArrayView note)
    : m_response(tags.response), m_responseSize(escapedSize(tags.response))
{
    QByteArray text = HTTPForm::afterResponseBlock(page, note);
    text = HTTPForm::replaceTag(std::move(text), "<version>", tags.version);
    text = HTTPForm::replaceTag(std::move(text), "<platform>", tags.platform);
    constexpr QByteArrayView tag = "<response>";
    qsizetype from = 0;
    for (qsizetype at = HTTPForm::indexOfTag(text, tag); at >= 0; at = HTTPForm::indexOfTag(text, tag, from)) {
        m_parts.push_back({HTTPForm::replaceTag(text.mid(from, at - from), "<error>", tags.error)});
        m_parts.push_back({{}, true});
        from = at + tag.size();
    }
    m_parts.push_back({HTTPForm::replaceTag(text.mid(from), "<error>", tags.error)});
    for (const Part& p : m_parts)
        m_size += p.response ? m_responseSize : p.literal.size();
}

qint64 HTTPPage::read(qint64 at, char* to, qint64 most)
{
    if (at != m_at)
        seek(at);
    qint64 done = 0;
    while (done < most && m_part < m_parts.size()) {
        const Part& part = m_parts[m_part];
        if (!part.response) {
            const qint64 n = std::min<qint64>(most - done, part.literal.size() - m_offset);
            std::memcpy(to + done, part.literal.constData() + m_offset, size_t(n));
            done += n;
            m_offset += qsizetype(n);
            if (m_offset == part.literal.size()) {
                ++m_part;
                m_offset = 0;
            }
            continue;
        }
        const char* reply = m_response.constData();
        const qsizetype size = m_response.size();
        while (done < most && m_offset < size) {
            if (m_entityDone == 0) {
                const qsizetype run = pagePlainRun(reply + m_offset, qsizetype(std::min<qint64>(size - m_offset, most - done)));
                if (run > 0) {
                    std::memcpy(to + done, reply + m_offset, size_t(run));
                    done += run;
                    m_offset += run;
                    continue;
                }
            }
            const QByteArrayView entity = pageEntity(reply[m_offset]);
            const qint64 n = std::min<qint64>(entity.size() - m_entityDone, most - done);
            std::memcpy(to + done, entity.data() + m_entityDone, size_t(n));
            done += n;
            m_entityDone += int(n);
            if (m_entityDone == entity.size()) {
                m_entityDone = 0;
                ++m_offset;
            }
        }
        if (m_offset == size) {
            ++m_part;
            m_offset = 0;
        }
    }
    m_at += done;
    return done;
}

void HTTPPage::seek(qint64 at)
{
    m_at = 0;
    m_part = 0;
    m_offset = 0;
    m_entityDone = 0;
    std::array<char, 16 * 1024> skipped;
    while (m_at < at && read(m_at, skipped.data(), std::min<qint64>(at - m_at, skipped.size())) > 0) {
    }
}

QByteArray HTTPPage::all()
{
    QByteArray out(m_size, Qt::Uninitialized);
    out.truncate(qsizetype(read(0, out.data(), m_size)));
    return out;
}

qint64 HTTPPage::escapedSize(QByteArrayView text)
{
    const char* from = text.data();
    const qsizetype n = text.size();
    qint64 size = 0;
    for (qsizetype i = 0; i < n;) {
        const qsizetype run = pagePlainRun(from + i, n - i);
        size += run;
        i += run;
        if (i < n)
            size += pageEntity(from[i++]).size();
    }
    return size;
}

QByteArray HTTPPage::escaped(QByteArrayView text)
{
    HTTPPage page("<response>", {{}, {}, text.toByteArray(), {}});
    return page.all();
}
