#include "system/EncodingUtils.h"

#include <QCryptographicHash>

namespace EncodingUtils {

QByteArray EncryptString(const QByteArray& text, const QByteArray& key)
{
    if (text.isEmpty())
        return {};
    QByteArray out = text;
    QByteArray block = QCryptographicHash::hash(key, QCryptographicHash::Md5);
    for (qsizetype offset = 0; offset < out.size(); offset += 16) {
        // The keystream depends on the key alone: block i uses MD5 applied i + 2 times.
        block = QCryptographicHash::hash(block, QCryptographicHash::Md5);
        const qsizetype end = std::min<qsizetype>(offset + 16, out.size());
        for (qsizetype i = offset; i < end; ++i)
            out[i] = char(out[i] ^ block[i - offset]);
    }
    return out;
}

} // namespace EncodingUtils
