// ANSI colour styling: turns received bytes holding SGR sequences (ESC "[" params "m") into
// style runs for the plain view. The sequences vanish; what follows each one takes its
// colour, bold, italic, underline and concealment. Parameter 99 picks the window's
// local-echo colour. Runs are never merged, and the last run (also an empty one) is handed
// back so that text appended later goes on in the style in force.
//
//   AnsiStyleContext ctx{.defaultColor = Qt::black, .localEchoColor = echo, .palette = &colors};
//   MyStyleRun last;
//   QList<MyStyleRun> runs = AnsiStyler::style(bytes, ctx, /*continueFrom*/ nullptr, last);
//
// Run texts stay bytes; the view decodes them with its text encoding. A sequence cut off by
// the end of the text is not recognised and stays as ordinary characters. AnsiStyler::Stream
// does the same over a stream that arrives in pieces, holding a sequence cut by a piece's end.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <memory>

class MyStyleRun {
public:
    MyStyleRun() = default;
    explicit MyStyleRun(QByteArray text) : Text(std::move(text)) {}

    QByteArray Text;  // bytes in the view's encoding; blanks when Hidden
    QColor TextColor;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Hidden = false;
    QString Font;
    int Size = 0;

    bool sameStyle(const MyStyleRun& o) const
    {
        return TextColor == o.TextColor && Bold == o.Bold && Italic == o.Italic && Underline == o.Underline
               && Hidden == o.Hidden;
    }
};

// The colour and attributes a stretch of styled text is drawn in, small to keep and copy.
struct TextStyle {
    QRgb color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hidden = false;

    bool operator==(const TextStyle&) const = default;
    // As a run without text.
    MyStyleRun run() const
    {
        MyStyleRun r;
        r.TextColor = QColor::fromRgba(color);
        r.Bold = bold;
        r.Italic = italic;
        r.Underline = underline;
        r.Hidden = hidden;
        return r;
    }
};

struct AnsiStyleContext {
    QColor defaultColor;             // reset colour (the window's text colour)
    QColor localEchoColor;           // parameter 99
    const QList<QColor>* palette = nullptr;  // 256 entries
    QString font;
    int size = 0;
};

namespace AnsiStyler {

// Where the style changes in styled text: from byte `at` on, `style`.
struct StyleMark {
    qsizetype at = 0;
    TextStyle style;
};

// The styling of a stream that arrives in pieces: the text and styles style() gives for the
// whole, wherever the cuts fall. A sequence not ended yet is held (at most MaxSequenceBytes:
// without its letter by then it is text). A plain value: a copy goes on from where it was.
class Stream {
public:
    static constexpr qsizetype MaxSequenceBytes = 256;

    // Starts in the default style.
    explicit Stream(const AnsiStyleContext& context);
    // Appends the text (blanks where concealed) to out, and a mark where the style changes.
    void feed(QByteArrayView in, QByteArray& out, QList<StyleMark>& marks);
    // Appends the held bytes as text, as if the stream ended here.
    void finish(QByteArray& out) const;
    // The style in force after what was given.
    const TextStyle& current() const { return m_style; }
    // The same state as o, a stream of the same context.
    bool sameState(const Stream& o) const { return m_style == o.m_style && m_held == o.m_held; }

private:
    std::shared_ptr<const AnsiStyleContext> m_context;
    TextStyle m_style;
    QByteArray m_held;
};

// continueFrom: the run that ended the previous text, whose style the new text starts in;
// none starts from the default style. last receives the run that ends this text.
QList<MyStyleRun> style(const QByteArray& text, const AnsiStyleContext& context, const MyStyleRun* continueFrom,
                        MyStyleRun& last);
// style() as bytes and marks: appends the text (blanks where concealed) to out and a mark
// where its style changes (the first at its start), and returns `last`.
MyStyleRun styleMarks(const QByteArray& text, const AnsiStyleContext& context, const MyStyleRun* continueFrom,
                      QByteArray& out, QList<StyleMark>& marks);
// The style in force after the text (the `last` of style() without its text), without
// making the runs.
MyStyleRun styleAfter(const QByteArray& text, const AnsiStyleContext& context, const MyStyleRun* continueFrom);

} // namespace AnsiStyler
