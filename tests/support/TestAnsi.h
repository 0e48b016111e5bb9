// ANSI colours in tests: a styling context with the standard palette, black text and a blue
// local echo; the text the plain view shows for received bytes, made the plain way.
#pragma once

#include "formats/AnsiPalette.h"
#include "terminal/receive/AnsiStyler.h"
#include "terminal/receive/SpecialCharacters.h"

#include <QStringDecoder>

inline AnsiStyleContext testAnsiContext()
{
    static const QList<QColor> palette = ansiPalette();
    AnsiStyleContext ctx;
    ctx.defaultColor = Qt::black;
    ctx.localEchoColor = Qt::blue;
    ctx.palette = &palette;
    return ctx;
}

// The special-character filter over all the bytes at once, then the colours' text, then the
// line ends (CR LF, CR, LF each one), decoded as UTF-8 (a character not complete yet waits).
inline QString testShownText(const QByteArray& bytes, const SpecialCharOptions& o)
{
    QByteArray text = SpecialCharacters::handle(bytes, o, false);
    if (o.HandleANSIFormatting) {
        MyStyleRun last;
        QByteArray styled;
        for (const MyStyleRun& r : AnsiStyler::style(text, testAnsiContext(), nullptr, last))
            styled += r.Text;
        text = styled;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(text.replace("\r\n", "\n").replace('\r', '\n'));
}
