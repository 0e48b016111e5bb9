// Helpers shared by the fuzz targets: the input as Qt bytes, a check that holds in release
// builds too, a cursor that takes option bits and numbers off the front of the input, and
// the application object a target needs (made once, kept for the whole run).
#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace Fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Takes what a target needs to choose from the front of the input; the rest is its data.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    quint8 byte()
    {
        if (m_pos >= m_size)
            return 0;
        return m_data[m_pos++];
    }
    bool bit() { return byte() & 1; }
    quint16 word() { return quint16(byte() << 8 | byte()); }
    QByteArray take(size_t n)
    {
        n = std::min(n, m_size - m_pos);
        QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return out;
    }
    QByteArray rest() { return take(m_size - m_pos); }
    bool atEnd() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A QCoreApplication for the targets that need an event loop.
void ensureCoreApplication();
// The program's application object on the offscreen platform, with a private HOME and
// test doubles in every seam (nothing asks a person or touches the desktop).
void ensureProgramApplication();

}  // namespace Fuzz
