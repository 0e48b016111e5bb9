// The transmit macro language: a macro read in pieces of any size gives the same parts as
// read whole (text pieces joined), the pieces expand to the same bytes as the whole text,
// and the tag arguments read as numbers without trouble.
#include "FuzzSupport.h"
#include "terminal/transmit/MacroParser.h"

namespace {

// Consecutive text parts joined, so readings in different piece sizes compare.
QList<MacroPart> joined(MacroReader& reader, qsizetype maxText, QByteArray* expanded)
{
    QList<MacroPart> parts;
    MacroPart part(MacroPart::MacroText, QByteArray());
    while (reader.next(part, maxText)) {
        if (part.Type() == MacroPart::MacroText) {
            *expanded += expandMacroEscapes(part.Value());
            if (!parts.isEmpty() && parts.last().Type() == MacroPart::MacroText) {
                parts.last().Value(parts.last().Value() + part.Value());
                continue;
            }
        }
        parts.append(part);
    }
    return parts;
}

bool sameParts(const QList<MacroPart>& a, const QList<MacroPart>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Type() != b[i].Type() || a[i].Value() != b[i].Value())
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const qsizetype piece = in.byte() % 16;  // 0..15: below, at and above the smallest cut
    const QByteArray macro = in.rest();

    const MacroProgram program = parseMacro(macro);
    FUZZ_CHECK(program.repeatCount >= 0);

    MacroReader whole(macro);
    QByteArray wholeBytes;
    const QList<MacroPart> wholeParts = joined(whole, std::numeric_limits<qsizetype>::max(), &wholeBytes);
    MacroReader inPieces(macro);
    QByteArray pieceBytes;
    const QList<MacroPart> pieceParts = joined(inPieces, piece, &pieceBytes);
    FUZZ_CHECK(sameParts(wholeParts, pieceParts));
    FUZZ_CHECK(wholeBytes == pieceBytes);

    for (const MacroPart& p : program.parts) {
        if (p.Type() != MacroPart::MacroText) {
            (void)macroSeconds(p.Value());
            (void)macroArgumentIsOn(p.Value());
        }
    }
    return 0;
}
