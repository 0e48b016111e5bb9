/*
 * Decides whether pasted text is hex and, if so, has it converted to bytes.
 */
#include "terminal/transmit/PasteData.h"

#include "formats/HexText.h"

std::optional<QByteArray> hexPasteBytes(const QString& text)
{
    QString digits = text;
    // Only the space is dropped: a tab or line break makes the whole text non-hex.
    digits.remove(QLatin1Char(' '));
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex)
            return std::nullopt;
    }
    const QByteArray bytes = bytesFromHexText(QStringView(digits));
    if (digits.size() / 2 != bytes.size())
        return std::nullopt;
    return bytes;
}
