// NewEditField: the styled text area in which a terminal window shows received data as plain
// text. It turns the Edit menu's Paste into a send of the clipboard (PasteRequested, which
// the window connects to its paste-and-send) and refuses Cut and Clear, so received text is
// never edited through the menu, nor moved out by a drag (a drag of the selection copies it).
// GetHTML renders the styled text as an HTML page for printing. Scrolled to its end, it
// stays at its end when it changes size, so the last line stays in sight. A screen reader
// hears each change of its text as what changed (AccessibleTextChanges).
//
// Where the text area holds other text than it stands for (a window of a larger text, with
// marks of its own), setSelectionText gives the selection's text that its Copy key, a drag
// of the selection and the X11 primary selection take (read as the selection is made):
//   field->setSelectionText([&] { return part.selectedText(); });
//
// GetHTML's text work is a static function over style runs, so it can be checked without a
// widget:
//   NewEditField::GetHTML({{"a  b", Qt::black}}, "Courier", false);
#pragma once

#include <QColor>
#include <QList>
#include <QTextEdit>
#include <functional>

class QTextDocument;

class NewEditField : public QTextEdit {
    Q_OBJECT
public:
    explicit NewEditField(QWidget* parent = nullptr);

    // One stretch of text in one style; line endings may fall inside it.
    struct StyleRun {
        QString text;
        QColor color;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool operator==(const StyleRun&) const = default;
    };

    // True: handled, the text area does nothing itself.
    bool _EditPaste_Action();
    bool _EditCut_Action() { return true; }
    bool _EditClear_Action() { return true; }

    // The selection's text the text area gives; none: its own text.
    void setSelectionText(std::function<QString()> read) { m_selectionText = std::move(read); }

    QString GetHTML(bool print) const;
    static QString GetHTML(const QList<StyleRun>& runs, const QString& fontName, bool print);
    // The document's text as runs: neighbouring fragments of equal style are joined, and a
    // paragraph end becomes a line ending inside the run before it. Text without a colour
    // of its own takes defaultColor.
    static QList<StyleRun> styleRuns(const QTextDocument* document, const QColor& defaultColor);
    // The escaped text of one run, before its style tags.
    static QString escapeRunText(const QString& text);
    // "#RRGGBB" for an opaque colour, "&hAARRGGBB" otherwise (alpha 00 is opaque).
    static QString colorText(const QColor& color);

signals:
    void PasteRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    std::function<QString()> m_selectionText;
    bool m_pressedInSelection = false;  // a move may start a drag of the selection
};
