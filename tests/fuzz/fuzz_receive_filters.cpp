// The receive path's text filters: special characters with options taken from the input
// (TAB widths and thresholds included) and the ANSI colour styler, fed as one text and
// again in two parts. Output stays within a fixed multiple of the input.
#include "FuzzSupport.h"
#include "formats/AnsiPalette.h"
#include "formats/SettingBounds.h"
#include "terminal/receive/AnsiStyler.h"
#include "terminal/receive/SpecialCharacters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    SpecialCharOptions o;
    const quint16 flags = in.word();
    bool* const options[] = {&o.EnableFormFeed, &o.HandleEscClear, &o.FilterASCIIescapeSequences,
                             &o.HandleANSIFormatting, &o.ConvertESCD, &o.EnableBell, &o.EnableEOT,
                             &o.HandleEscEnd, &o.EnableETX, &o.HandleEscHome, &o.IgnoreLineFeed,
                             &o.CombineCR, &o.EnableBackspace, &o.UseRealCR, &o.FormatTABtext,
                             &o.ReplaceSpacesWithTAB};
    for (int i = 0; i < 16; ++i)
        *options[i] = flags & (1 << i);
    o.ConvertNonPrint = in.bit();
    o.RemoveHighBit = in.bit();
    const quint8 width = in.byte();
    // Hostile widths too: the filter holds them itself.
    o.FormatTABtextColumnWidth = width >= 250 ? std::numeric_limits<int>::max() - width : int(width) - 8;
    o.ReplaceSpacesWithTABthreshold = int(in.byte()) - 8;
    const bool forCapture = in.bit();
    const qsizetype cut = in.byte();
    const QByteArray text = in.rest();

    // A TAB grows to at most the widest column; a cursor-back sequence of 3+ bytes to at
    // most kMaxCursorBack backspaces; a byte to a few marks.
    const qsizetype limit = text.size() * std::max<qsizetype>(SettingBounds::kMaxTabColumnWidth * 2,
                                                              SpecialCharacters::kMaxCursorBack) + 16;
    const QByteArray shown = SpecialCharacters::handle(text, o, forCapture);
    FUZZ_CHECK(shown.size() <= limit);

    static const QList<QColor> palette = ansiPalette();
    AnsiStyleContext context;
    context.defaultColor = Qt::black;
    context.localEchoColor = Qt::red;
    context.palette = &palette;
    MyStyleRun last;
    const QList<MyStyleRun> runs = AnsiStyler::style(text, context, nullptr, last);
    qsizetype styled = 0;
    for (const MyStyleRun& r : runs)
        styled += r.Text.size();
    FUZZ_CHECK(styled <= text.size());

    const qsizetype at = std::min(cut, text.size());
    MyStyleRun middle;
    (void)AnsiStyler::style(text.left(at), context, nullptr, middle);
    MyStyleRun end;
    (void)AnsiStyler::style(text.mid(at), context, &middle, end);
    return 0;
}
