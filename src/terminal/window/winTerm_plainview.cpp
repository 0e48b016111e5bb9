// The plain-text view: DisplayData hands the receive buffer to the active view; the plain
// view's part (terminal/views/PlainView) shows the whole buffer through a window of lines it
// lays out in the text area, brought up to date from the buffer's new bytes, or the text
// area is fed piece by piece by AppendTextData (direct-append mode). Here the window's
// settings become the part's conversion: special characters, ANSI colours, the encoding.
#include "terminal/window/winTerm.h"

#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "formats/AnsiPalette.h"
#include "formats/ReadableColour.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/WindowFilterOptions.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/EncodingsStore.h"
#include "terminal/receive/PlainViewText.h"
#include "terminal/views/PlainView.h"
#include "terminal/receive/SpecialCharacters.h"
#include "ui/Globals.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <cstring>

namespace {

// Shows received bytes as text and keeps the shared selection and scroll position in step with a
// buffer that drops old bytes. Both display entries first move the selection by the dropped bytes,
// then branch on ViewerMode; the plain branch lets the PlainView part update through hooks that
// fetch buffer, text area and conversion from the window. AppendTextData writes to the text area
// itself, so it invalidates the part's drawing and carries decoder and style from one call to the
// next. The selection handlers write the user's selection back to HexCharClicked.
const EncodingsStore& plainEncodings()
{
    // Built on first use and then shared by all windows.
    static const EncodingsStore store;
    return store;
}

TextEncoding plainEncodingOf(const winTerm& w)
{
    return plainEncodings().GetEncodingFromName(w.settings().PlainTextEncoding);
}

QColor plainDefaultColor(const winTerm& w)
{
    // Pure black stands for the desktop's own text colour, so text stays visible on a dark theme.
    // rgb() leaves transparency out of the comparison; a near-black such as 0,0,1 is used as it
    // is.
    if (w.settings().TextFontColor.rgb() == QColor(0, 0, 0).rgb())
        return QGuiApplication::palette().color(QPalette::Text);
    return w.settings().TextFontColor;
}

const QList<QColor>& basePalette()
{
    // The preferences' colours are taken only as a complete set of 256; a list of any other size
    // falls back to the built-in palette.
    if (const AppPrefs* app = AppPrefs::current(); app && app->ANSIcolors.size() == 256)
        return app->ANSIcolors;
    static const QList<QColor> palette = ansiPalette();
    return palette;
}

// The ANSI colours made readable on the view's background, remade when either changes.
const QList<QColor>& plainPalette(const winTerm& w)
{
    // One cache serves all windows. Two windows with different backgrounds still get correct
    // colours, but each switch between them recomputes the list.
    static QList<QColor> source;
    static QRgb background = 0;
    static QList<QColor> readable;
    const QList<QColor>& base = basePalette();
    // Without a text area a white background is assumed.
    const QRgb bg = w.txtData ? w.txtData->palette().color(QPalette::Base).rgb() : qRgb(255, 255, 255);
    if (readable.isEmpty() || bg != background || base != source) {
        source = base;
        background = bg;
        readable = readablePalette(base, QColor(bg));
    }
    return readable;
}

AnsiStyleContext plainStyleContext(const winTerm& w)
{
    AnsiStyleContext ctx;
    ctx.defaultColor = plainDefaultColor(w);
    ctx.localEchoColor = w.settings().LocalEchoColor;
    // Points at the shared list in plainPalette, not at a copy: the pointer stays valid, but the
    // colours behind it change when that list is remade.
    ctx.palette = &plainPalette(w);
    ctx.font = terminalFont(w.settings().TextFont).family();
    ctx.size = w.settings().TextFontSize;
    return ctx;
}

// Everything the view's text depends on besides the bytes.
QByteArray plainKeyOf(winTerm& w, const SpecialCharOptions& o)
{
    // Each flag adds one digit in a fixed order, followed by the numbers, encoding and colours, so
    // two keys are equal only if these settings agree. A new option that alters the text has to be
    // added here as well, or a change of it would leave the key the same.
    QByteArray key;
    for (bool b : {o.EnableFormFeed, o.HandleEscClear, o.FilterASCIIescapeSequences, o.HandleANSIFormatting,
                   o.ConvertESCD, o.EnableBell, o.EnableEOT, o.HandleEscEnd, o.EnableETX, o.HandleEscHome,
                   o.IgnoreLineFeed, o.CombineCR, o.EnableBackspace, o.UseRealCR, o.FormatTABtext,
                   o.ReplaceSpacesWithTAB, o.ConvertNonPrint, o.RemoveHighBit})
        key += b ? '1' : '0';
    key += ',' + QByteArray::number(o.FormatTABtextColumnWidth) + ',' + QByteArray::number(o.ReplaceSpacesWithTABthreshold);
    key += ',' + o.NonPrintChar + ',' + w.settings().PlainTextEncoding.toUtf8();
    key += ',' + QByteArray::number(plainDefaultColor(w).rgba(), 16) + ',' + QByteArray::number(w.settings().LocalEchoColor.rgba(), 16);
    // The background counts because the readable palette is derived from it.
    if (w.txtData)
        key += ',' + QByteArray::number(w.txtData->palette().color(QPalette::Base).rgba(), 16);
    return key;
}

// The text of bytes as the view shows them, styled from `from` (none: the default style).
QList<ViewPiece> plainConvert(winTerm& w, const QByteArray& bytes, const MyStyleRun* from, MyStyleRun& last,
                              QStringDecoder& decoder)
{
    const QByteArray filtered = w.SpecialCharacterHandling(bytes, false);
    QList<MyStyleRun> runs;
    if (w.settings().HandleANSIFormatting) {
        runs = AnsiStyler::style(filtered, plainStyleContext(w), from, last);
    } else {
        // Without ANSI handling all bytes form a single run in the default colour.
        MyStyleRun one(filtered);
        one.TextColor = plainDefaultColor(w);
        runs << one;
        last = one;
        // Only the style is handed on; text left in here would travel along with it.
        last.Text.clear();
    }
    return PlainViewText::pieces(runs, decoder);
}

struct PlainSelection {
    int start = 0;
    int length = 0;
};

// Keeps the range but not its direction, so a restored selection has its cursor at the end even if
// it was dragged backwards.
PlainSelection plainSelectionOf(const QTextEdit* view)
{
    const QTextCursor c = view->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void plainSelect(QTextEdit* view, int start, int length)
{
    QTextCursor c(view->document());
    // characterCount includes the closing paragraph mark, so the last valid position is one less:
    // 10 characters count as 11 and end at 10. A request for start 8, length 5 is then cut to 8 to
    // 10, and an empty document gives 0.
    const int end = view->document()->characterCount() - 1;
    c.setPosition(qBound(0, start, end));
    c.setPosition(qBound(0, start + length, end), QTextCursor::KeepAnchor);
    view->setTextCursor(c);
}

// The insertion point to the end (which shows the end), then the remembered selection back
// without moving the view.
void plainEndAndRestore(QTextEdit* view, const PlainSelection& keep)
{
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    if (keep.length > 0) {
        // Read after the move to the end and set again after selecting, because setTextCursor
        // scrolls to the cursor it is given.
        const int scroll = view->verticalScrollBar()->value();
        plainSelect(view, keep.start, keep.length);
        view->verticalScrollBar()->setValue(scroll);
    }
}

// The settings the part's text depends on, and its conversion, for one update.
PlainViewSettings plainSettingsOf(winTerm& w)
{
    PlainViewSettings s;
    // Options, styling context and colours are captured by value below, so the conversion does not
    // reach back into the window and one update works with one set of settings throughout.
    const SpecialCharOptions options = windowFilterOptions(w);
    s.key = plainKeyOf(w, options);
    s.styled = w.settings().HandleANSIFormatting;
    s.textColor = plainDefaultColor(w);
    const TextEncoding encoding = plainEncodingOf(w);
    // Each call makes a new decoder, free of half-read characters from an earlier stretch of
    // bytes.
    s.decoder = [encoding] { return encoding.decoder(); };
    const AnsiStyleContext context = plainStyleContext(w);
    const bool styled = s.styled;
    const QColor plain = s.textColor;
    s.convert = [options, context, styled, plain](const QByteArray& bytes, const std::optional<MyStyleRun>& from,
                                                  MyStyleRun& last, QStringDecoder& decoder) {
        const QByteArray filtered = SpecialCharacters::handle(bytes, options, false);
        QList<MyStyleRun> runs;
        if (styled) {
            // No starting style means the styler begins with the default one.
            runs = AnsiStyler::style(filtered, context, from ? &*from : nullptr, last);
        } else {
            MyStyleRun one(filtered);
            one.TextColor = plain;
            runs << one;
            last = one;
            last.Text.clear();
        }
        return PlainViewText::pieces(runs, decoder);
    };
    // Set only when ANSI handling is on; unstyled text has no style to carry over skipped bytes.
    if (styled)
        s.styleAfter = [options, context](const QByteArray& bytes, const std::optional<MyStyleRun>& from) {
            return AnsiStyler::styleAfter(SpecialCharacters::handle(bytes, options, false), context,
                                          from ? &*from : nullptr);
        };
    return s;
}

// Moves the shared selection back by the bytes the buffer dropped since the last update.
void plainTakeOverflow(winTerm& w)
{
    // While paused the dropped bytes stay counted, so the first update after the pause moves the
    // selection by the whole amount.
    if (w.PauseDisplay() || !w.RXBuffer)
        return;
    const qint64 ov = w.RXBuffer->overflowCount();
    if (ov > 0) {
        // With 30 bytes dropped, a selection of 50 to 80 becomes 20 to 50; with 100 dropped both
        // ends stop at -1. An end that is already -1 stays there.
        w.ApplySelection(int(qMax<qint64>(-1, w.HexCharClicked.value(0) - ov)),
                         int(qMax<qint64>(-1, w.HexCharClicked.value(1) - ov)));
        // Reset together with the move, otherwise the next update would shift the selection by the
        // same bytes again.
        w.RXBuffer->resetOverflowCount();
    }
}

// After the text changed: the scroll bookkeeping of smart pause and the keyword colours of
// the visible text.
void plainAfterDraw(winTerm& w, QTextEdit* view)
{
    // The window is the timer's context object, so the call is discarded if the window is
    // destroyed within the 100 ms.
    if (w.settings().UseKeywordFormatting)
        QTimer::singleShot(100, &w, [&w] { w.ScrollTextArea(); });
    const int pos = view->verticalScrollBar()->value();
    w.LastScrollPos = pos;
    w.PreviousScrollPos = pos;
    if (w.settings().UseKeywordFormatting) {
        // The selection is noted before the keyword colours are applied and put back afterwards,
        // followed by the scroll position, which selecting may have changed.
        const PlainSelection keep = plainSelectionOf(view);
        w.CurScrollPos = pos;
        w.ApplyKeywordFormatting();
        w.RefreshDisplay = true;
        w.PreviousScrollPos = w.CurScrollPos;
        if (keep.length > 0) {
            plainSelect(view, keep.start, keep.length);
            view->verticalScrollBar()->setValue(pos);
        }
    }
}

} // namespace

// ---- the part ----

PlainView& winTerm::plainView()
{
    // Made on first use. The hooks read the members at each call, so a replaced buffer or text
    // area is picked up, but they hold the window's address and must not be called after it is
    // gone.
    if (!plainPart) {
        PlainView::Hooks hooks;
        hooks.buffer = [this]() -> const CircularStringBuffer* { return RXBuffer.get(); };
        hooks.view = [this]() -> QTextEdit* { return txtData; };
        hooks.settings = [this] { return plainSettingsOf(*this); };
        plainPart = std::make_shared<PlainView>(std::move(hooks));
    }
    return *plainPart;
}

QString winTerm::plainSelectedText()
{
    // Without a text area the answer is an empty string, and the part is not created just for the
    // question.
    return txtData ? plainView().selectedText() : QString();
}

QString winTerm::plainWholeText()
{
    return txtData ? plainView().wholeText() : QString();
}

// ---- dispatch ----

void winTerm::DisplayData(const QByteArray& data)
{
    // Returning before the overflow is taken leaves the count in the buffer, so the selection
    // catches up once display is on again.
    if (!DisplayON)
        return;
    plainTakeOverflow(*this);
    switch (settings().ViewerMode) {
    case 0:
        if (!PauseDisplay())
            DisplayPlain(data);
        break;
    case 1:
        if (!PauseDisplay())
            DisplayHex(data);
        break;
    case 2:
        // The chart is called even while paused and gets the pause as a flag; the other views are
        // skipped altogether.
        DisplayChart(data, PauseDisplay());
        break;
    case 3:
        if (!PauseDisplay())
            DisplayRaster(data);
        break;
    default:
        break;
    }
}

void winTerm::DisplayFromBuffer()
{
    if (!RXBuffer)
        return;
    if (!DisplayON)
        return;
    plainTakeOverflow(*this);
    // Each view reads from the buffer only what it shows or has not seen.
    switch (settings().ViewerMode) {
    // Only the plain view goes on below the switch; the other cases return.
    case 0:
        break;
    case 1:
        if (!PauseDisplay())
            DisplayHexFromBuffer();
        return;
    case 2:
        DisplayChartFromBuffer(PauseDisplay());
        return;
    case 3:
        if (!PauseDisplay())
            DisplayRasterFromBuffer();
        return;
    default:
        return;
    }
    if (PauseDisplay() || !txtData)
        return;
    QTextEdit* view = txtData;
    // From here to setUpdatesEnabled(true) there must be no early return, or updates would not be
    // turned on again.
    Globals::Freeze(view);
    plainView().update();
    plainAfterDraw(*this, view);
    view->setUpdatesEnabled(true);  // painted from the event loop, not here
}

// The buffer's bytes are shown from the buffer; other bytes (none: an empty view) are shown
// as they are, and the next update from the buffer draws the buffer again.
void winTerm::DisplayPlain(const QByteArray& data)
{
    QTextEdit* view = txtData;
    if (!view)
        return;
    // The length alone decides: data as long as the buffer is taken to be the buffer, and the part
    // draws from there without reading the data.
    if (RXBuffer && data.size() == RXBuffer->length()) {
        Globals::Freeze(view);
        plainView().update();
        plainAfterDraw(*this, view);
        view->setUpdatesEnabled(true);
        return;
    }
    plainView().invalidate();
    Globals::Freeze(view);
    // A new decoder and no starting style, because these bytes stand on their own and do not
    // continue earlier text.
    QStringDecoder decoder = plainEncodingOf(*this).decoder();
    MyStyleRun last;
    const QList<ViewPiece> pieces = plainConvert(*this, data, nullptr, last, decoder);
    QTextCharFormat plain;
    plain.setForeground(plainDefaultColor(*this));
    view->clear();
    QTextCursor c(view->document());
    // The edit block makes the insertions one change to the document, so the layout is not redone
    // for each piece.
    c.beginEditBlock();
    insertViewPieces(c, pieces, settings().HandleANSIFormatting, plain);
    c.endEditBlock();
    // Remembered so that a following StyleTextData goes on in the style these bytes ended with.
    LastStyleRun = std::make_shared<MyStyleRun>(last);
    plainEndAndRestore(view, {});
    plainAfterDraw(*this, view);
    view->setUpdatesEnabled(true);
}

// ---- direct append ----

void winTerm::AppendTextData(const QByteArray& data)
{
    QTextEdit* view = txtData;
    if (!view)
        return;
    // The same shift as in plainTakeOverflow, except that a paused display does not hold it back
    // here.
    if (DisplayON && RXBuffer) {
        const qint64 ov = RXBuffer->overflowCount();
        if (ov > 0) {
            ApplySelection(int(qMax<qint64>(-1, HexCharClicked.value(0) - ov)),
                           int(qMax<qint64>(-1, HexCharClicked.value(1) - ov)));
            RXBuffer->resetOverflowCount();
        }
    }
    PlainView::DirectAppend& cache = plainView().direct;
    plainView().invalidate();  // the view no longer shows the buffer as drawn
    const TextEncoding encoding = plainEncodingOf(*this);
    // The decoder is kept between calls so that a character split over two chunks is completed: in
    // UTF-8, E2 82 waits for the AC of the next chunk to become the euro sign. It is replaced only
    // when the encoding changes or it is not valid.
    if (cache.encoding != settings().PlainTextEncoding || !cache.decoder.isValid()) {
        cache.decoder = encoding.decoder();
        cache.encoding = settings().PlainTextEncoding;
    }
    PlainSelection keep = plainSelectionOf(view);
    QTextDocument* doc = view->document();

    MyStyleRun last;
    const bool styled = settings().HandleANSIFormatting;
    // Only a chunk that is exactly one backspace byte deletes from the view; a backspace within
    // longer data goes through the conversion.
    const bool loneBackspace = settings().EnableBackspace && data == "\x08";
    QList<ViewPiece> pieces;
    if (!loneBackspace) {
        if (styled) {
            const QByteArray filtered = SpecialCharacterHandling(data, false);
            // Done before the trim below, because StyleTextData checks whether the view still
            // holds text when it decides to continue the last style.
            pieces = PlainViewText::pieces(StyleTextData(filtered, settings().PlainTextEncoding), cache.decoder);
        } else {
            pieces = plainConvert(*this, data, nullptr, last, cache.decoder);
        }
    }

    // Trim: once the view would reach twice the buffer size, it keeps the newest
    // RXBufferSize characters.
    const qsizetype have = doc->characterCount() - 1;
    const qsizetype adding = PlainViewText::length(pieces);
    // At least 1, so a buffer size of zero or less still gives a usable limit.
    const qsizetype limit = qMax(settings().RXBufferSize, 1);
    Globals::Freeze(view);
    QTextCursor c(doc);
    c.beginEditBlock();
    if (have + adding >= 2 * limit) {
        // With a limit of 1000, 1900 characters present and 150 to add, 2050 reaches 2000, so 1050
        // are removed and 850 + 150 = 1000 remain. The second bound stops at the text present: a
        // single addition larger than the limit stays whole.
        const qsizetype n = qMin(have + adding - limit, have);
        c.setPosition(0);
        c.setPosition(int(n), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // A selection that begins in the removed text is given up; one that begins later moves
        // back with its characters.
        if (keep.start < n)
            keep.length = 0;
        else
            keep.start -= int(n);
    }
    if (loneBackspace) {
        c.movePosition(QTextCursor::End);
        // In an empty view there is nothing to delete.
        if (c.position() > 0) {
            c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    } else {
        QTextCharFormat plain;
        plain.setForeground(plainDefaultColor(*this));
        c.movePosition(QTextCursor::End);
        insertViewPieces(c, pieces, styled, plain);
    }
    c.endEditBlock();
    if (settings().UseKeywordFormatting) {
        QTextCharFormat normal;
        normal.setForeground(settings().TextFontColor);
        normal.setFontWeight(QFont::Normal);
        normal.setFontItalic(false);
        normal.setFontUnderline(false);
        view->setCurrentCharFormat(normal);
        ApplyKeywordFormatting();
        RefreshDisplay = true;
    }
    // Passing no selection leaves the view at its end, so the scroll position recorded below is
    // the bottom one. The user's selection comes back only after that.
    plainEndAndRestore(view, {});
    if (settings().UseKeywordFormatting)
        QTimer::singleShot(100, this, [this] { ScrollTextArea(); });
    view->setUpdatesEnabled(true);  // painted from the event loop, not here
    const int pos = view->verticalScrollBar()->value();
    LastScrollPos = pos;
    PreviousScrollPos = pos;
    if (keep.length > 0) {
        plainSelect(view, keep.start, keep.length);
        view->verticalScrollBar()->setValue(pos);
    }
}

QList<MyStyleRun> winTerm::StyleTextData(const QByteArray& text, const QString&)
{
    // Appended text goes on in the style in force while the view holds styled text.
    const bool goOn = LastStyleRun && txtData && !txtData->document()->isEmpty();
    MyStyleRun last;
    // A null starting style makes the styler begin with the default one, as after the view was
    // emptied.
    QList<MyStyleRun> runs = AnsiStyler::style(text, plainStyleContext(*this), goOn ? LastStyleRun.get() : nullptr, last);
    LastStyleRun = std::make_shared<MyStyleRun>(last);
    return runs;
}

// ---- scrolling ----

void winTerm::ScrollTextArea()
{
    // Also run from delayed timers, by which time the text area may be gone.
    if (txtData)
        plainView().showEnd();
}

void winTerm::DoHomeDisplay()
{
    if (txtData)
        plainView().showTop();
}

// ---- events of the two text areas ----

// The wheel's steps as the view counts them: negative away from the user.
static bool plainWheel(winTerm& w, NewEditField* view, int deltaX, int deltaY, bool sideways)
{
    deltaX = -deltaX;
    deltaY = -deltaY;
    if (seams().keyboard().ctrl()) {
        // The settings count as changed only if the font size really changed. The wheel is used up
        // either way, so Ctrl never scrolls.
        if (w.ChangeFontSize(0, deltaY))
            w.Changed(true);
        return true;
    }
    QScrollBar* v = view->verticalScrollBar();
    // The bar counts pixels, so steps are turned into text lines: an incoming deltaY of 3 is -3
    // here, and at a line spacing of 16 the view moves up by 48.
    v->setValue(v->value() + deltaY * view->fontMetrics().lineSpacing());
    w.plainView().scrolled();  // a wheel at the window's edge moves the window
    if (sideways && view->horizontalScrollBar()->isVisible())
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + deltaX);
    return true;
}

bool winTerm::txtDataWrap_MouseWheel(NewEditField* view, int, int, int deltaX, int deltaY)
{
    // Wrapped text takes no sideways steps.
    return plainWheel(*this, view, deltaX, deltaY, false);
}

bool winTerm::txtDataNoWrap_MouseWheel(NewEditField* view, int, int, int deltaX, int deltaY)
{
    return plainWheel(*this, view, deltaX, deltaY, true);
}

static void plainSelectionMirror(winTerm& w, NewEditField* view)
{
    const AppPrefs* app = AppPrefs::current();
    if ((app && app->Pref_AvoidUIFlicker) || w.settings().DirectRXtoTextDisplay || !w.DisplayON)
        return;
    const PlainSelection s = plainSelectionOf(view);
    // An empty selection at the very start is ignored, so the shared selection is not wiped by it.
    if (s.start == 0 && s.length == 0)
        return;
    // The text area may hold only a stretch of the buffer, so positions in it are moved by the
    // place where that stretch begins.
    const int offset = w.RXBuffer ? int(w.plainView().byteOffset()) : 0;
    // The end is inclusive and one character counts as one byte: offset 5000, start 20 and length
    // 10 give 5020 to 5029. Event_EnableMenuItems reads the first value to offer Copy in the hex
    // view, where -1 means nothing is selected.
    if (s.length > 0)
        w.HexCharClicked = {s.start + offset, s.start + offset + s.length - 1};
    else
        w.HexCharClicked = {-1, -1};
}

void winTerm::txtDataWrap_SelChange(NewEditField* view)
{
    plainView().noteSelection();
    plainSelectionMirror(*this, view);
}

void winTerm::txtDataNoWrap_SelChange(NewEditField* view)
{
    plainView().noteSelection();
    plainSelectionMirror(*this, view);
}
