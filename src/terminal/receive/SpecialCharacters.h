// Special-character handling: the one filter that received bytes pass on their way to the
// plain view, the raster view and the Plain capture format. Each step runs only when its
// option is on, always in the same order: clear codes (capture only), escape sequences,
// BEL, EOT, end code, ETX, home code, LF, CR runs, backspace, CR overwrite, TAB expansion,
// blank runs, non-printable bytes, bit 7. Everything works on bytes; nothing is kept
// between calls, so a sequence split across two chunks is handled in each part alone (the
// plain view and the Plain capture run SpecialCharacterStream, which carries its state over
// the stream).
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
    int FormatTABtextColumnWidth = 8;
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

// A cursor-back sequence gives at most this many BS bytes, so a received count cannot
// make the filter allocate without bound.
inline constexpr int kMaxCursorBack = 4096;

QByteArray handle(const QByteArray& text, const SpecialCharOptions& options, bool forCapture);

// Removes escape sequences (ESC "[" ... letter, or ESC and one byte 0x30-0x7E). keepSGR
// keeps the colour sequences (final "m"); otherwise the enabled home, end and clear codes
// are kept. With convertEscD a cursor-back sequence (final "D") first becomes BS bytes.
QByteArray deleteAnsiEscapes(const QByteArray& text, bool keepSGR, const SpecialCharOptions& options);

// Line ends become CR LF; a TAB becomes the blanks up to the next multiple of width
// (dropped for a width below 1); a width above SettingBounds::kMaxTabColumnWidth counts as that.
QByteArray formatTabText(const QByteArray& text, int width);
// Every run of at least `threshold` blanks becomes one TAB; a threshold below 1 changes nothing.
QByteArray replaceSpaces(const QByteArray& text, int threshold);
QByteArray spaces(int count);
// Clears bit 7 of every byte.
QByteArray removeMsb(const QByteArray& text);

// The number at the start of a cursor-back sequence's parameters, truncated toward zero
// (0 without one): the BS bytes it stands for, before the kMaxCursorBack bound.
qint64 cursorBackCount(QByteArrayView params);
// Whether the escape filter keeps a matched sequence (keepSGR: colour sequences; otherwise
// the enabled home, end and clear codes).
bool keepsEscape(QByteArrayView match, bool keepSGR, const SpecialCharOptions& options);

// Steps of handle.
QByteArray removeAll(const QByteArray& text, QByteArrayView sequence);
QByteArray eraseBackspaces(const QByteArray& text);
QByteArray overwriteAtCR(const QByteArray& text);

} // namespace SpecialCharacters
