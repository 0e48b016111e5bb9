// Special-character handling: the one filter that received bytes pass on their way to the
// plain view, the raster view and the Plain capture format. Each step runs only when its
// option is on, always in the same order: clear codes (capture only), escape sequences,
// BEL, EOT, end code, ETX, home code, LF, CR runs, backspace, CR overwrite, TAB expansion,
// blank runs, non-printable bytes, bit 7. Everything works on bytes. The steps are those of
// SpecialCharacterStream: a whole text here is a stream fed once and ended, so nothing is kept
// between calls (a sequence split across two chunks is handled in each part alone; the plain
// view and the Plain capture keep one stream over all they receive).
//
//   SpecialCharOptions o;  o.UseRealCR = true;
//   QByteArray shown = SpecialCharacters::handle(received, o, /*forCapture*/ false);
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>

struct SpecialCharOptions {
    bool EnableFormFeed = false;
    bool HandleEscClear = false;
    bool FilterASCIIescapeSequences = false;
    bool HandleANSIFormatting = false;
    bool ConvertESCD = false;
    bool EnableBell = false;
    bool EnableEOT = false;
    bool HandleEscEnd = false;
    bool EnableETX = false;
    bool HandleEscHome = false;
    bool IgnoreLineFeed = false;
    bool CombineCR = false;
    bool EnableBackspace = false;
    bool UseRealCR = false;
    bool FormatTABtext = false;
    int FormatTABtextColumnWidth = 8;  // 0 or less drops TABs; above SettingBounds::kMaxTabColumnWidth counts as that
    bool ReplaceSpacesWithTAB = false;
    int ReplaceSpacesWithTABthreshold = 2;
    bool ConvertNonPrint = true;
    bool RemoveHighBit = false;
    QByteArray NonPrintChar = ".";  // what a non-printable byte is shown as

    bool operator==(const SpecialCharOptions&) const = default;
};

// The control bytes the filter steps look for.
namespace ControlByte {
inline constexpr char Tab = 9;
inline constexpr char Lf = 10;
inline constexpr char Cr = 13;
inline constexpr char Bs = 8;
inline constexpr char Esc = 27;
inline constexpr char Del = 127;
} // namespace ControlByte

namespace SpecialCharacters {

// Ends a CSI sequence (ESC "[" ... letter).
constexpr bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The bytes the non-printable step replaces: controls but LF and CR, and ESC unless the view
// shows colour sequences.
std::array<bool, 256> nonPrintableBytes(const SpecialCharOptions& options, bool forCapture);

// Without EnableBackspace a cursor-back sequence gives at most this many BS bytes (shown as
// dots), so a received count cannot make the output grow without bound: a few received bytes
// give at most a line's worth. At least the reach of an escape sequence, so that a sequence
// begun before takes in as many of them as it would of more. (With EnableBackspace the sequence
// erases at most what is still held; see SpecialCharacterStream.)
inline constexpr int kMaxCursorBack = 256;

QByteArray handle(const QByteArray& text, const SpecialCharOptions& options, bool forCapture);

// Clears bit 7 of every byte (in place when the text is not shared).
QByteArray removeMsb(QByteArray text);

// The number at the start of a cursor-back sequence's parameters, truncated toward zero
// (0 without one, at most 10^9): the BS bytes it stands for.
qint64 cursorBackCount(QByteArrayView params);
// Whether the escape filter keeps a matched sequence (keepSGR: colour sequences; otherwise
// the enabled home, end and clear codes).
bool keepsEscape(QByteArrayView match, bool keepSGR, const SpecialCharOptions& options);

} // namespace SpecialCharacters
