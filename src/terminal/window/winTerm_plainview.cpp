// The plain-text view: DisplayData hands the receive buffer to the active view; the plain
// view is drawn from it by DisplayPlain or fed piece by piece by AppendTextData (direct-
// append mode), with special characters handled, ANSI colours styled, the selection kept,
// and the view scrolled to its end.
//
// DisplayPlain edits instead of rebuilding whenever it can: when the buffer has only lost
// bytes at its front and gained bytes at its end since the last draw, and the settings are
// those the text was made with, and the filter handles each byte alone, the text of the
// lost bytes is deleted and the text of the new ones appended. A redraw then costs what
// changed, not the size of the buffer. Anything else (another view, changed settings, a
// filter that looks at neighbouring bytes) rebuilds the text from the whole buffer.
#include "terminal/window/winTerm.h"

#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "formats/AnsiPalette.h"
#include "formats/ReadableColour.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/WindowFilterOptions.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "prefs/EncodingsStore.h"
#include "terminal/receive/PlainViewText.h"
#include "terminal/receive/ReceiveViewCache.h"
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

// The plain view holds at most the newest 256 KB of the receive buffer (a text area this
// size still lays out quickly), and one update appends at most 16 KB: a flood is shown from
// its newest bytes instead of being laid out whole.
constexpr qint64 kPlainViewMaxBytes = 256 * 1024;
constexpr qint64 kPlainFeedBytes = 16 * 1024;

const EncodingsStore& plainEncodings()
{
    static const EncodingsStore store;
    return store;
}

TextEncoding plainEncodingOf(const winTerm& w)
{
    return plainEncodings().GetEncodingFromName(w.settings().PlainTextEncoding);
}

QColor plainDefaultColor(const winTerm& w)
{
    if (w.settings().TextFontColor.rgb() == QColor(0, 0, 0).rgb())
        return QGuiApplication::palette().color(QPalette::Text);
    return w.settings().TextFontColor;
}

const QList<QColor>& basePalette()
{
    if (const AppContext* app = AppContext::current(); app && app->ANSIcolors.size() == 256)
        return app->ANSIcolors;
    static const QList<QColor> palette = ansiPalette();
    return palette;
}

// The ANSI colours made readable on the view's background, remade when either changes.
const QList<QColor>& plainPalette(const winTerm& w)
{
    static QList<QColor> source;
    static QRgb background = 0;
    static QList<QColor> readable;
    const QList<QColor>& base = basePalette();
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
    ctx.palette = &plainPalette(w);
    ctx.font = terminalFont(w.settings().TextFont).family();
    ctx.size = w.settings().TextFontSize;
    return ctx;
}

QTextCharFormat plainFormat(const MyStyleRun& s)
{
    QTextCharFormat f;
    f.setForeground(s.TextColor);
    f.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Italic);
    f.setFontUnderline(s.Underline);
    return f;
}

void plainInsert(QTextCursor& at, const QList<ViewPiece>& pieces, bool styled, const QTextCharFormat& plain)
{
    for (const ViewPiece& p : pieces)
        if (!p.text.isEmpty())
            at.insertText(p.text, styled ? plainFormat(p.style) : plain);
}

ReceiveViewCache& plainCache(winTerm& w)
{
    if (!w.viewCache)
        w.viewCache = std::make_shared<ReceiveViewCache>();
    return *w.viewCache;
}

// Everything the view's text depends on besides the bytes.
QByteArray plainKeyOf(winTerm& w, const SpecialCharOptions& o)
{
    QByteArray key = QByteArray::number(quintptr(w.txtData), 16);
    for (bool b : {o.EnableFormFeed, o.HandleEscClear, o.FilterASCIIescapeSequences, o.HandleANSIFormatting,
                   o.ConvertESCD, o.EnableBell, o.EnableEOT, o.HandleEscEnd, o.EnableETX, o.HandleEscHome,
                   o.IgnoreLineFeed, o.CombineCR, o.EnableBackspace, o.UseRealCR, o.FormatTABtext,
                   o.ReplaceSpacesWithTAB, o.ConvertNonPrint, o.RemoveHighBit})
        key += b ? '1' : '0';
    key += ',' + QByteArray::number(o.FormatTABtextColumnWidth) + ',' + QByteArray::number(o.ReplaceSpacesWithTABthreshold);
    key += ',' + o.NonPrintChar + ',' + w.settings().PlainTextEncoding.toUtf8();
    key += ',' + QByteArray::number(plainDefaultColor(w).rgba(), 16) + ',' + QByteArray::number(w.settings().LocalEchoColor.rgba(), 16);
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
        MyStyleRun one(filtered);
        one.TextColor = plainDefaultColor(w);
        runs << one;
        last = one;
        last.Text.clear();
    }
    return PlainViewText::pieces(runs, decoder);
}

struct PlainSelection {
    int start = 0;
    int length = 0;
};

PlainSelection plainSelectionOf(const QTextEdit* view)
{
    const QTextCursor c = view->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void plainSelect(QTextEdit* view, int start, int length)
{
    QTextCursor c(view->document());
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
        const int scroll = view->verticalScrollBar()->value();
        plainSelect(view, keep.start, keep.length);
        view->verticalScrollBar()->setValue(scroll);
    }
}

// Where a redraw takes its bytes from: the stream range [start, end) and a way to read a
// part of it. The receive buffer is read by position, so an update reads only what it
// shows; bytes handed in by a caller are read from the array.
struct PlainSource {
    qint64 start = 0;
    qint64 end = 0;
    bool fromBuffer = false;
    // True when the bytes the view holds are known to be this source's bytes at their
    // positions (same buffer); otherwise they are compared.
    bool sameStream = false;
    const QByteArray* array = nullptr;
    const CircularStringBuffer* ring = nullptr;

    qint64 size() const { return end - start; }
    QByteArray bytes(qint64 from, qint64 count) const
    {
        from = qMax(from, start);
        count = qMin(count, end - from);
        if (count <= 0)
            return {};
        if (ring)
            return ring->copy(from, count);
        return array->mid(qsizetype(from - start), qsizetype(count));
    }
};

// Moves the shared selection back by the bytes the buffer dropped since the last update.
void plainTakeOverflow(winTerm& w)
{
    if (w.PauseDisplay() || !w.RXBuffer)
        return;
    const qint64 ov = w.RXBuffer->overflowCount();
    if (ov > 0) {
        w.ApplySelection(int(qMax<qint64>(-1, w.HexCharClicked.value(0) - ov)),
                         int(qMax<qint64>(-1, w.HexCharClicked.value(1) - ov)));
        w.RXBuffer->resetOverflowCount();
    }
}

void plainDraw(winTerm& w, const PlainSource& src);

} // namespace

// ---- dispatch ----

void winTerm::DisplayData(const QByteArray& data)
{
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
    if (settings().ViewerMode != 0) {
        DisplayData(RXBuffer->data());
        return;
    }
    if (!DisplayON)
        return;
    plainTakeOverflow(*this);
    if (PauseDisplay() || !txtData)
        return;
    PlainSource src;
    src.start = RXBuffer->startPosition();
    src.end = RXBuffer->endPosition();
    src.fromBuffer = true;
    src.ring = RXBuffer.get();
    src.sameStream = (viewCache ? viewCache->plainBufferId : 0) == RXBuffer->id();
    plainDraw(*this, src);
}

// ---- full redraw, by edits where possible ----

void winTerm::DisplayPlain(const QByteArray& data)
{
    if (!txtData)
        return;
    PlainSource src;
    src.fromBuffer = RXBuffer && data.size() == RXBuffer->length();
    src.start = src.fromBuffer ? RXBuffer->startPosition() : 0;
    src.end = src.start + data.size();
    src.array = &data;
    plainDraw(*this, src);
}

namespace {

void plainDraw(winTerm& w, const PlainSource& src)
{
    QTextEdit* view = w.txtData;
    ReceiveViewCache& cache = plainCache(w);
    const SpecialCharOptions options = windowFilterOptions(w);
    const QByteArray key = plainKeyOf(w, options);
    const TextEncoding encoding = plainEncodingOf(w);
    const bool styled = w.settings().HandleANSIFormatting;
    const bool editable = PlainViewText::filterIsLocal(options)
                          && PlainViewText::cutsByByte(QString::fromLatin1(encoding.converterName()));
    const bool utf8 = PlainViewText::isUtf8(QString::fromLatin1(encoding.converterName()));
    const bool fromBuffer = src.fromBuffer;
    PlainSelection keep = plainSelectionOf(view);
    // Edits leave the selection on its characters (the cursor follows them); a rebuild
    // puts it back where those characters now stand.
    const QTextCursor keepCursor = view->textCursor();
    const qint64 viewStartBefore = cache.plainView == view ? cache.plainStart : -1;
    const QTextCharFormat plain = [&] {
        QTextCharFormat f;
        f.setForeground(plainDefaultColor(w));
        return f;
    }();

    Globals::Freeze(view);
    bool edited = false;
    // The view's bytes are the stream's [vs, ve); the source's are [bs, be).
    QByteArray& old = cache.plainBytes;
    const qint64 vs = cache.plainStart;
    const qint64 ve = vs + old.size();
    const qint64 bs = src.start;
    const qint64 be = src.end;
    const qint64 overlapFrom = qMax(vs, bs);
    const qint64 target = qMin<qint64>(src.size(), kPlainViewMaxBytes);
    // Big views are trimmed in batches: taking text off the front costs a pass over the
    // whole text area, whatever the amount.
    const qint64 slack = target >= 64 * 1024 ? target / 4 : 0;
    const auto sameBytes = [&] {
        if (src.sameStream)
            return true;
        const qint64 n = ve - overlapFrom;
        if (src.array)
            return std::memcmp(old.constData() + (overlapFrom - vs), src.array->constData() + (overlapFrom - bs),
                               size_t(n)) == 0;
        const QByteArray shared = src.bytes(overlapFrom, n);
        return shared.size() == n
               && std::memcmp(old.constData() + (overlapFrom - vs), shared.constData(), size_t(n)) == 0;
    };
    if (editable && fromBuffer && cache.plainView == view && cache.plainKey == key && ve >= bs && ve <= be
        && be - ve <= kPlainFeedBytes && sameBytes()) {
        const QByteArray tail = src.bytes(ve, be - ve);
        const qsizetype held = PlainViewText::heldBackTail(tail, styled);
        const QByteArray add = tail.left(tail.size() - held);
        // Bytes to take off the front: those the buffer dropped, and those beyond the most
        // the view holds.
        const qint64 excess = qMax<qint64>(bs - vs, old.size() + add.size() - target);
        const qsizetype k = excess > slack ? qsizetype(qMin<qint64>(excess, old.size())) : 0;

        // Kept text that was styled by a sequence now dropped must look as a rebuild shows
        // it: its runs are styled again from the default style until the two stylings meet
        // (from there on they agree). Concealed text would change its characters: rebuild.
        bool plan = !(styled && k > 0 && PlainViewText::cutInsideEscape(old, k));
        const qsizetype orphans = k > 0 ? PlainViewText::orphanedBytes(old, k, utf8) : 0;
        MyStyleRun droppedEnd;
        qsizetype dropChars = 0;
        QList<QPair<QPair<qsizetype, qsizetype>, MyStyleRun>> restyle;  // (from, length), style
        if (plan && k > 0) {
            QStringDecoder fresh = encoding.decoder();
            dropChars = PlainViewText::length(plainConvert(w, old.left(k + orphans), nullptr, droppedEnd, fresh));
            MyStyleRun normal;
            normal.TextColor = plainDefaultColor(w);
            if (styled && !droppedEnd.sameStyle(normal)) {
                const QByteArray kept = old.mid(k + orphans);
                QStringDecoder d1 = encoding.decoder();
                QStringDecoder d2 = encoding.decoder();
                MyStyleRun unused;
                const QList<ViewPiece> shown = plainConvert(w, kept, &droppedEnd, unused, d1);
                const QList<ViewPiece> rebuilt = plainConvert(w, kept, nullptr, unused, d2);
                qsizetype at = orphans;
                for (qsizetype i = 0; i < shown.size() && i < rebuilt.size(); ++i) {
                    if (shown[i].style.sameStyle(rebuilt[i].style))
                        break;
                    if (shown[i].style.Hidden != rebuilt[i].style.Hidden) {
                        plan = false;
                        break;
                    }
                    restyle.append({{at, rebuilt[i].text.size()}, rebuilt[i].style});
                    at += shown[i].text.size();
                }
            }
        }
        if (plan) {
            // The front and the end are two edits: one edit spanning both would make the
            // text area lay out the whole text again.
            QTextCursor c(view->document());
            if (k > 0) {
                c.beginEditBlock();
                // The text of the dropped bytes goes. A character cut in two leaves its rest,
                // which a rebuild shows as replacement characters; a CR LF cut in two leaves
                // its line break, which now stands for the LF.
                if (old[k - 1] == '\r' && k < old.size() && old[k] == '\n')
                    --dropChars;
                c.setPosition(0);
                c.setPosition(int(qMin<qsizetype>(dropChars, view->document()->characterCount() - 1)),
                              QTextCursor::KeepAnchor);
                c.removeSelectedText();
                if (orphans > 0) {
                    MyStyleRun unused;
                    QStringDecoder orphanDecoder = encoding.decoder();
                    c.setPosition(0);
                    plainInsert(c, plainConvert(w, old.mid(k, orphans), nullptr, unused, orphanDecoder), styled,
                                plain);
                }
                const int end = view->document()->characterCount() - 1;
                for (const auto& [span, style] : std::as_const(restyle)) {
                    QTextCursor r(view->document());
                    r.setPosition(int(qMin<qsizetype>(span.first, end)));
                    r.setPosition(int(qMin<qsizetype>(span.first + span.second, end)), QTextCursor::KeepAnchor);
                    r.setCharFormat(plainFormat(style));
                }
                c.endEditBlock();
            }
            if (!add.isEmpty()) {
                MyStyleRun last;
                const QList<ViewPiece> pieces = plainConvert(
                    w, add, cache.plainLastRunSet ? &cache.plainLastRun : nullptr, last, cache.plainDecoder);
                c.movePosition(QTextCursor::End);
                c.beginEditBlock();
                plainInsert(c, pieces, styled, plain);
                c.endEditBlock();
                cache.plainLastRun = last;
                cache.plainLastRunSet = true;
            }
            cache.plainStart = vs + k;
            old.remove(0, k);
            old.append(add);
            edited = true;
        }
    }
    if (!edited) {
        // A rebuild shows the newest bytes: all of the buffer up to the most the view holds,
        // and while a flood runs no more than one feed, so that no update takes long. Only
        // the newest bytes are read (a held-back escape sequence is at most 256 bytes).
        const bool flooding = editable && fromBuffer && cache.plainView == view && cache.plainKey == key
                              && be - ve > kPlainFeedBytes;
        const qint64 window = qMin<qint64>(src.size(), target + 260);
        const QByteArray newest = src.bytes(be - window, window);
        const qsizetype held = editable && fromBuffer ? PlainViewText::heldBackTail(newest, styled) : 0;
        const qsizetype count = qMin<qsizetype>(newest.size() - held, flooding ? kPlainFeedBytes : target);
        const QByteArray shown = newest.mid(newest.size() - held - count, count);
        QStringDecoder decoder = encoding.decoder();
        MyStyleRun last;
        const QList<ViewPiece> pieces = plainConvert(w, shown, nullptr, last, decoder);
        if (styled) {
            view->clear();
            QTextCursor c(view->document());
            c.beginEditBlock();
            plainInsert(c, pieces, true, plain);
            c.endEditBlock();
            w.LastStyleRun = std::make_shared<MyStyleRun>(last);
        } else {
            QString text;
            text.reserve(PlainViewText::length(pieces));
            for (const ViewPiece& p : pieces)
                text += p.text;
            view->setPlainText(text);
        }
        cache.plainView = editable && fromBuffer ? view : nullptr;
        cache.plainKey = key;
        cache.plainStart = be - held - count;
        cache.plainBytes = shown;
        cache.plainDecoder = std::move(decoder);
        cache.plainLastRun = last;
        cache.plainLastRunSet = true;
    }
    cache.plainBufferId = fromBuffer && w.RXBuffer ? w.RXBuffer->id() : 0;

    if (edited) {
        keep = {keepCursor.selectionStart(), keepCursor.selectionEnd() - keepCursor.selectionStart()};
    } else if (viewStartBefore >= 0 && cache.plainView == view) {
        keep.start += int(viewStartBefore - cache.plainStart);
        if (keep.start < 0)
            keep.length = 0;
    }
    plainEndAndRestore(view, {});
    if (w.settings().UseKeywordFormatting)
        QTimer::singleShot(100, &w, [&w] { w.ScrollTextArea(); });
    const int pos = view->verticalScrollBar()->value();
    w.LastScrollPos = pos;
    w.PreviousScrollPos = pos;
    if (w.settings().UseKeywordFormatting) {
        w.CurScrollPos = pos;
        w.ApplyKeywordFormatting();
        w.RefreshDisplay = true;
        w.PreviousScrollPos = w.CurScrollPos;
    }
    if (keep.length > 0) {
        plainSelect(view, keep.start, keep.length);
        view->verticalScrollBar()->setValue(pos);
    }
    view->setUpdatesEnabled(true);  // painted from the event loop, not here
}

} // namespace

// ---- direct append ----

void winTerm::AppendTextData(const QByteArray& data)
{
    QTextEdit* view = txtData;
    if (!view)
        return;
    if (DisplayON && RXBuffer) {
        const qint64 ov = RXBuffer->overflowCount();
        if (ov > 0) {
            ApplySelection(int(qMax<qint64>(-1, HexCharClicked.value(0) - ov)),
                           int(qMax<qint64>(-1, HexCharClicked.value(1) - ov)));
            RXBuffer->resetOverflowCount();
        }
    }
    ReceiveViewCache& cache = plainCache(*this);
    cache.plainView = nullptr;  // the view no longer shows the buffer as drawn
    const TextEncoding encoding = plainEncodingOf(*this);
    if (cache.appendEncoding != settings().PlainTextEncoding || !cache.appendDecoder.isValid()) {
        cache.appendDecoder = encoding.decoder();
        cache.appendEncoding = settings().PlainTextEncoding;
    }
    PlainSelection keep = plainSelectionOf(view);
    QTextDocument* doc = view->document();

    MyStyleRun last;
    const bool styled = settings().HandleANSIFormatting;
    const bool loneBackspace = settings().EnableBackspace && data == "\x08";
    QList<ViewPiece> pieces;
    if (!loneBackspace) {
        if (styled) {
            const QByteArray filtered = SpecialCharacterHandling(data, false);
            pieces = PlainViewText::pieces(StyleTextData(filtered, settings().PlainTextEncoding), cache.appendDecoder);
        } else {
            pieces = plainConvert(*this, data, nullptr, last, cache.appendDecoder);
        }
    }

    // Trim: once the view would reach twice the buffer size, it keeps the newest
    // RXBufferSize characters.
    const qsizetype have = doc->characterCount() - 1;
    const qsizetype adding = PlainViewText::length(pieces);
    const qsizetype limit = qMax(settings().RXBufferSize, 1);
    Globals::Freeze(view);
    QTextCursor c(doc);
    c.beginEditBlock();
    if (have + adding >= 2 * limit) {
        const qsizetype n = qMin(have + adding - limit, have);
        c.setPosition(0);
        c.setPosition(int(n), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        if (keep.start < n)
            keep.length = 0;
        else
            keep.start -= int(n);
    }
    if (loneBackspace) {
        c.movePosition(QTextCursor::End);
        if (c.position() > 0) {
            c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    } else {
        QTextCharFormat plain;
        plain.setForeground(plainDefaultColor(*this));
        c.movePosition(QTextCursor::End);
        plainInsert(c, pieces, styled, plain);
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
    QList<MyStyleRun> runs = AnsiStyler::style(text, plainStyleContext(*this), goOn ? LastStyleRun.get() : nullptr, last);
    LastStyleRun = std::make_shared<MyStyleRun>(last);
    return runs;
}

// ---- scrolling ----

void winTerm::ScrollTextArea()
{
    if (QTextEdit* view = txtData)
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

void winTerm::DoHomeDisplay()
{
    if (QTextEdit* view = txtData)
        view->verticalScrollBar()->setValue(0);
}

// ---- events of the two text areas ----

// The wheel's steps as the view counts them: negative away from the user.
static bool plainWheel(winTerm& w, NewEditField* view, int deltaX, int deltaY, bool sideways)
{
    deltaX = -deltaX;
    deltaY = -deltaY;
    if (seams().keyboard().ctrl()) {
        if (w.ChangeFontSize(0, deltaY))
            w.Changed(true);
        return true;
    }
    QScrollBar* v = view->verticalScrollBar();
    v->setValue(v->value() + deltaY * view->fontMetrics().lineSpacing());
    if (sideways && view->horizontalScrollBar()->isVisible())
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + deltaX);
    return true;
}

bool winTerm::txtDataWrap_MouseWheel(NewEditField* view, int, int, int deltaX, int deltaY)
{
    return plainWheel(*this, view, deltaX, deltaY, false);
}

bool winTerm::txtDataNoWrap_MouseWheel(NewEditField* view, int, int, int deltaX, int deltaY)
{
    return plainWheel(*this, view, deltaX, deltaY, true);
}

static void plainSelectionMirror(winTerm& w, NewEditField* view)
{
    const AppContext* app = AppContext::current();
    if ((app && app->Pref_AvoidUIFlicker) || w.settings().DirectRXtoTextDisplay || !w.DisplayON)
        return;
    const PlainSelection s = plainSelectionOf(view);
    if (s.start == 0 && s.length == 0)
        return;
    const int offset = w.viewCache && w.RXBuffer ? int(w.viewCache->plainOffset(w.RXBuffer->startPosition())) : 0;
    if (s.length > 0)
        w.HexCharClicked = {s.start + offset, s.start + offset + s.length - 1};
    else
        w.HexCharClicked = {-1, -1};
}

void winTerm::txtDataWrap_SelChange(NewEditField* view)
{
    plainSelectionMirror(*this, view);
}

void winTerm::txtDataNoWrap_SelChange(NewEditField* view)
{
    plainSelectionMirror(*this, view);
}
