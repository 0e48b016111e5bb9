// The plain-text view's glue: the PlainView part shows the whole buffer through a window of
// lines it lays out in the text area, brought up to date from the buffer's new bytes, or
// the text area is fed piece by piece by appendTextData (direct-append mode). Here the
// window's settings become the part's conversion: special characters, ANSI colours, the
// encoding.
#include "terminal/views/TerminalViews.h"

#include "controls/AccessibleTextChanges.h"
#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "formats/AnsiPalette.h"
#include "formats/ReadableColour.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/EncodingsStore.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/PlainViewText.h"
#include "ui/Globals.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

const EncodingsStore& plainEncodings()
{
    static const EncodingsStore store;
    return store;
}

TextEncoding plainEncodingOf(const ReceiveSettings& s)
{
    return plainEncodings().GetEncodingFromName(s.PlainTextEncoding);
}

QColor plainDefaultColor(const ViewSettings& s)
{
    if (s.TextFontColor.rgb() == QColor(0, 0, 0).rgb())
        return QGuiApplication::palette().color(QPalette::Text);
    return s.TextFontColor;
}

const QList<QColor>& basePalette(const AppPrefs* app)
{
    if (app && app->ANSIcolors.size() == 256)
        return app->ANSIcolors;
    static const QList<QColor> palette = ansiPalette();
    return palette;
}

// The ANSI colours made readable on the view's background, remade when either changes.
const QList<QColor>& plainPalette(const QTextEdit* txtData, const AppPrefs* prefs)
{
    static QList<QColor> source;
    static QRgb background = 0;
    static QList<QColor> readable;
    const QList<QColor>& base = basePalette(prefs);
    const QRgb bg = txtData ? txtData->palette().color(QPalette::Base).rgb() : qRgb(255, 255, 255);
    if (readable.isEmpty() || bg != background || base != source) {
        source = base;
        background = bg;
        readable = readablePalette(base, QColor(bg));
    }
    return readable;
}

AnsiStyleContext plainStyleContext(const ViewSettings& s, const QTextEdit* txtData, const AppPrefs* prefs)
{
    AnsiStyleContext ctx;
    ctx.defaultColor = plainDefaultColor(s);
    ctx.localEchoColor = s.LocalEchoColor;
    ctx.palette = &plainPalette(txtData, prefs);
    ctx.font = terminalFont(s.TextFont).family();
    ctx.size = s.TextFontSize;
    return ctx;
}

// Everything the view's text depends on besides the bytes.
PlainViewKey plainKeyOf(const ViewSettings& s, const ReceiveSettings& rs, const QTextEdit* txtData,
                        const SpecialCharOptions& o)
{
    PlainViewKey key;
    key.options = o;
    key.encoding = rs.PlainTextEncoding;
    key.textColor = plainDefaultColor(s).rgba();
    key.localEchoColor = s.LocalEchoColor.rgba();
    if (txtData)
        key.background = txtData->palette().color(QPalette::Base).rgba();
    return key;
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

// The settings the part's text depends on, and its conversion, for one update.
PlainViewSettings plainSettingsOf(const ViewSettings& vs, const ReceiveSettings& rs, const QTextEdit* txtData,
                                  const AppPrefs* prefs, const SpecialCharOptions& options)
{
    PlainViewSettings s;
    s.key = plainKeyOf(vs, rs, txtData, options);
    s.styled = rs.HandleANSIFormatting;
    s.textColor = plainDefaultColor(vs);
    const TextEncoding encoding = plainEncodingOf(rs);
    s.decoder = [encoding] { return encoding.decoder(); };
    // Only styled text uses the context, whose readable palette takes a while to make.
    const std::optional<AnsiStyleContext> styling =
        s.styled ? std::optional<AnsiStyleContext>(plainStyleContext(vs, txtData, prefs)) : std::nullopt;
    const QColor plain = s.textColor;
    s.stream = [options, styling, plain] { return PlainTextStream(options, styling, plain); };
    const QString converter = QString::fromLatin1(encoding.converterName());
    s.cuts = PlainViewText::isUtf8(converter)       ? PlainLineIndex::Cuts::Utf8
             : PlainViewText::cutsByByte(converter) ? PlainLineIndex::Cuts::Anywhere
                                                    : PlainLineIndex::Cuts::AfterLowByte;
    return s;
}

} // namespace

// ---- the part ----

PlainView& TerminalViews::plainView()
{
    if (!plainPart) {
        PlainView::Hooks hooks;
        hooks.buffer = [this]() -> const CircularStringBuffer* { return m_receive.buffer(); };
        hooks.view = [this]() -> QTextEdit* { return txtData; };
        hooks.settings = [this] { return plainSettingsOf(m_host->viewSettings(), m_host->receiveSettings(), txtData, m_prefs, m_host->filterOptions()); };
        hooks.redrawn = [this] {
            if (txtData)
                afterPlainDraw(txtData);
        };
        plainPart = std::make_shared<PlainView>(std::move(hooks));
    }
    return *plainPart;
}

bool TerminalViews::plainHasSelection()
{
    return txtData && plainView().hasSelection();
}

QString TerminalViews::plainSelectedText()
{
    return txtData ? plainView().selectedText() : QString();
}

QString TerminalViews::plainSelectedText(const QTextEdit* view)
{
    if (!view)
        return {};
    return view == txtData ? plainSelectedText() : PlainViewText::selectedText(view->textCursor());
}

QString TerminalViews::plainWholeText()
{
    return txtData ? plainView().wholeText() : QString();
}

// After the text changed: the scroll bookkeeping of smart pause and the keyword colours of
// the visible text.
void TerminalViews::afterPlainDraw(QTextEdit* view)
{
    const bool keywords = m_host->viewSettings().UseKeywordFormatting;
    if (keywords)
        scrollToEndLater();
    const int pos = view->verticalScrollBar()->value();
    LastScrollPos = pos;
    PreviousScrollPos = pos;
    if (keywords) {
        const PlainSelection keep = plainSelectionOf(view);
        CurScrollPos = pos;
        applyKeywordFormatting();
        RefreshDisplay = true;
        PreviousScrollPos = CurScrollPos;
        if (keep.length > 0) {
            plainSelect(view, keep.start, keep.length);
            view->verticalScrollBar()->setValue(pos);
        }
    }
}

void TerminalViews::emptyPlain()
{
    QTextEdit* view = txtData;
    if (!view)
        return;
    plainView().invalidate();
    Globals::Freeze(view);
    view->clear();
    LastStyleRun = std::make_shared<MyStyleRun>();
    afterPlainDraw(view);
    view->setUpdatesEnabled(true);
}

// ---- direct append ----

QByteArray TerminalViews::filtered(const QByteArray& bytes)
{
    return SpecialCharacters::handle(bytes, m_host->filterOptions(), false);
}

void TerminalViews::appendTextData(const QByteArray& data)
{
    QTextEdit* view = txtData;
    if (!view)
        return;
    // The text added and the front trimmed: a reader hears one change.
    const AccessibleTextChanges::Batch told(view);
    const ViewSettings& vs = m_host->viewSettings();
    const ReceiveSettings& rs = m_host->receiveSettings();
    if (DisplayON && m_receive.buffer()) {
        const qint64 ov = m_receive.buffer()->overflowCount();
        if (ov > 0) {
            const QList<int>& sel = mHexView.selection();
            applySelection(int(qMax<qint64>(-1, sel.value(0) - ov)), int(qMax<qint64>(-1, sel.value(1) - ov)));
            m_receive.buffer()->resetOverflowCount();
        }
    }
    PlainView& part = plainView();
    PlainView::DirectAppend& cache = part.direct;
    const TextEncoding encoding = plainEncodingOf(rs);
    if (cache.encoding != rs.PlainTextEncoding || !cache.decoder.isValid()) {
        cache.decoder = encoding.decoder();
        cache.encoding = rs.PlainTextEncoding;
    }

    const bool loneBackspace = rs.EnableBackspace && data == "\x08";
    StyledText made;
    qint64 adding = 0;
    if (!loneBackspace) {
        const QByteArray text = filtered(data);
        QByteArray bytes;
        QList<AnsiStyler::StyleMark> marks;
        if (rs.HandleANSIFormatting) {
            // Appended text goes on in the style in force while the view holds styled text.
            const bool goOn = LastStyleRun && !txtData->document()->isEmpty();
            LastStyleRun = std::make_shared<MyStyleRun>(AnsiStyler::styleMarks(
                text, plainStyleContext(vs, txtData, m_prefs), goOn ? LastStyleRun.get() : nullptr, bytes, marks));
        } else {
            bytes = text;
            marks.append({0, TextStyle{plainDefaultColor(vs).rgba(), false, false, false, false}});
        }
        adding = PlainViewText::appendUtf8(bytes, marks, cache.decoder, made);
    }

    // The part holds the text (the text area a window of it). Trim: once it would reach twice
    // the buffer size, it keeps the newest RXBufferSize characters.
    const qint64 have = part.madeLength();
    const qint64 limit = qMax(rs.RXBufferSize, 1);
    Globals::Freeze(view);
    if (have + adding >= 2 * limit)
        part.dropMadeFront(qMin(have + adding - limit, have));
    if (loneBackspace)
        part.eraseMadeLast();
    else
        part.appendMade(made, adding);
    part.showMade();
    if (vs.UseKeywordFormatting) {
        QTextCharFormat normal;
        normal.setForeground(vs.TextFontColor);
        normal.setFontWeight(QFont::Normal);
        normal.setFontItalic(false);
        normal.setFontUnderline(false);
        view->setCurrentCharFormat(normal);
        applyKeywordFormatting();
        RefreshDisplay = true;
        scrollToEndLater();
    }
    view->setUpdatesEnabled(true);  // painted from the event loop, not here
    const int pos = view->verticalScrollBar()->value();
    LastScrollPos = pos;
    PreviousScrollPos = pos;
}

// ---- scrolling ----

void TerminalViews::scrollToEndLater()
{
    QTimer::singleShot(100, m_host->window(), [this] {
        // Unless the user scrolled away meanwhile: a view the user moved (or paused) stays.
        const ScrollEnd e = scrollEnd();
        if (txtData && !pauseDisplay() && !e.windowAway && txtData->verticalScrollBar()->value() >= e.end - e.line)
            scrollTextArea();
    });
}

void TerminalViews::scrollTextArea()
{
    if (txtData)
        plainView().showEnd();
}

void TerminalViews::homeDisplay()
{
    if (txtData)
        plainView().showTop();
}

// ---- events of the two text areas ----

// The wheel's steps as the view counts them: negative away from the user.
bool TerminalViews::plainMouseWheel(NewEditField* view, int deltaX, int deltaY, bool sideways)
{
    deltaX = -deltaX;
    deltaY = -deltaY;
    if (seams().keyboard().ctrl()) {
        if (m_host->changeFontSize(0, deltaY))
            m_host->setChanged();
        return true;
    }
    QScrollBar* v = view->verticalScrollBar();
    v->setValue(v->value() + deltaY * view->fontMetrics().lineSpacing());
    plainView().scrolled();  // a wheel at the window's edge moves the window
    if (sideways && view->horizontalScrollBar()->isVisible())
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + deltaX);
    return true;
}

void TerminalViews::plainSelectionChanged(NewEditField* view)
{
    plainView().noteSelection();
    if ((m_prefs && m_prefs->Pref_AvoidUIFlicker) || m_host->receiveSettings().DirectRXtoTextDisplay || !DisplayON)
        return;
    const PlainSelection s = plainSelectionOf(view);
    if (s.start == 0 && s.length == 0)
        return;
    if (s.length > 0) {
        const int offset = m_receive.buffer() ? int(plainView().byteOffset()) : 0;
        const int start = PlainViewText::charsBefore(view->document(), s.start);
        const int end = PlainViewText::charsBefore(view->document(), s.start + s.length);
        mHexView.selection() = {start + offset, end + offset - 1};
    } else {
        mHexView.selection() = {-1, -1};
    }
}
