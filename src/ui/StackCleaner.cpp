/*
 * Rewrites stack entries as signatures in two steps: CleanMangledFunction splits an entry at its
 * percent signs, and ParseParams decodes the type codes of the result and the parameters. Both
 * CleanStack overloads keep the stack's order and drop empty lines, but the one for exceptions
 * takes frames that are already text and passes them through CleanFrame instead. Nothing is kept
 * between calls except the two constant lists of start-up names.
 */
#include "ui/StackCleaner.h"

#include "platform/RuntimeException.h"

#include <QList>
#include <QPair>

namespace {

// The run time's own start-up entries, matched whole.
const QStringList& cleanerStartupEntries()
{
    static const QStringList entries{
        QStringLiteral("Runtime._RuntimeRegisterAppObject%%o<App>"),
        QStringLiteral("_NewAppInstance"),
        QStringLiteral("_Main"),
        QStringLiteral("% main"),
        QStringLiteral("Runtime._RuntimeRun%%"),
    };
    return entries;
}

// The C library's frames below main, and main itself.
const QStringList& cleanerStartupFrames()
{
    static const QStringList frames{QStringLiteral("main"), QStringLiteral("_start"), QStringLiteral("__libc_start_main"),
                                    QStringLiteral("__libc_start_call_main"), QStringLiteral("__libc_start_main_impl")};
    return frames;
}

// Anything but a digit counts as 0, so a malformed code such as "ix" still gives a word, "int0".
int cleanerDigit(QChar c)
{
    return c.isDigit() ? c.digitValue() : 0;
}

} // namespace

namespace StackCleaner {

// Reads one character at a time, with the state saying what the next one means. Array and byref
// marks stand before their type, so each stores words.size(), the index of the word still to come,
// and is applied after the loop.
QStringList ParseParams(QStringView codes)
{
    enum class State { Code, Signed, Unsigned, Float, Array, Object };
    State state = State::Code;
    QStringList words;
    QList<QPair<qsizetype, int>> arrays;  // word index, dimensions
    QList<qsizetype> byRef;
    QString objectName;
    for (const QChar c : codes) {
        switch (state) {
        case State::Code:
            switch (c.unicode()) {
            case 'i': state = State::Signed; break;
            case 'u': state = State::Unsigned; break;
            case 'f': state = State::Float; break;
            case 'A': state = State::Array; break;
            case 'o': state = State::Object; objectName.clear(); break;
            case 'b': words << QStringLiteral("boolean"); break;
            case 's': words << QStringLiteral("string"); break;
            case 'c': words << QStringLiteral("color"); break;
            case '&': byRef << words.size(); break;
            default: break;
            }
            break;
        case State::Signed:
        case State::Unsigned:
            // The digit is a size in bytes: "i8" gives 8 * 8, so "int64".
            words << (state == State::Signed ? QStringLiteral("int") : QStringLiteral("uint"))
                         + QString::number(8 * cleanerDigit(c));
            state = State::Code;
            break;
        case State::Float:
            if (c == u'4')
                words << QStringLiteral("single");
            else if (c == u'8')
                words << QStringLiteral("double");
            state = State::Code;
            break;
        case State::Array:
            arrays.append({words.size(), cleanerDigit(c)});
            state = State::Code;
            break;
        case State::Object:
            if (c == u'>') {
                words << objectName;
                state = State::Code;
            } else if (c != u'<') {
                objectName += c;
            }
            break;
        }
    }
    // A mark with no word after it has nothing to mark.
    for (const auto& [index, dimensions] : arrays)
        if (index < words.size())
            words[index] += QLatin1Char('(') + QString(std::max(dimensions, 1) - 1, QLatin1Char(',')) + QLatin1Char(')');
    // Both marks can fall on one word: "&A2s" becomes "string(,)" above and "byref string(,)"
    // here.
    for (qsizetype index : byRef)
        if (index < words.size())
            words[index].prepend(QStringLiteral("byref "));
    return words;
}

QString CleanMangledFunction(QStringView entry)
{
    // Must come before the split: "Runtime._RuntimeRun%%" has three fields, two of them empty, and
    // would otherwise come out as a Sub.
    if (cleanerStartupEntries().contains(entry.toString()))
        return QString();
    const QList<QStringView> fields = entry.split(u'%');
    if (fields.size() < 3)
        return QString();
    QString name = fields.at(0).toString();
    const QStringList resultWords = fields.at(1).isEmpty() ? QStringList() : ParseParams(fields.at(1));
    const QString result = resultWords.isEmpty() ? QString() : resultWords.last();
    QStringList params = ParseParams(fields.at(2));

    // An extension's first parameter stays in the list and is marked. In other names a first
    // parameter equal to the text before the first dot is dropped: "App.ReadSettings" with App,
    // FolderItem and byref string keeps the last two.
    if (name.contains(u'$')) {
        if (!params.isEmpty())
            params.first().prepend(QStringLiteral("extends "));
        name.remove(u'$');
    } else if (!params.isEmpty() && params.first() == name.section(u'.', 0, 0)) {
        params.removeFirst();  // a class's own object parameter
    }
    // Done after the object parameter is removed, so that "assigns" cannot land on it when it was
    // the only one.
    if (name.contains(u'=')) {
        if (!params.isEmpty())
            params.last().prepend(QStringLiteral("assigns "));
        name.remove(u'=');
    }
    if (name.contains(u'*')) {
        if (!params.isEmpty())
            params.last().prepend(QStringLiteral("paramarray "));
        name.remove(u'*');
    }
    QString kind;
    if (name.contains(u'#')) {
        kind = QStringLiteral("Event");
        name.remove(u'#');
    } else {
        // Only the keyword differs for an event; one with a result still gets its "as" part below.
        kind = result.isEmpty() ? QStringLiteral("Sub") : QStringLiteral("Function");
    }

    QString text = kind + QLatin1Char(' ') + name;
    text += params.isEmpty() ? QStringLiteral("()") : QStringLiteral("( ") + params.join(QStringLiteral(", ")) + QStringLiteral(" )");
    if (!result.isEmpty())
        text += QStringLiteral(" as ") + result;
    return text;
}

QStringList CleanStack(const QStringList& entries)
{
    QStringList lines;
    for (const QString& e : entries) {
        const QString line = CleanMangledFunction(e);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QString CleanFrame(QStringView frame)
{
    // Trimmed before the lookup, so padding cannot hide a start-up frame; the match is still on
    // the whole text.
    const QString text = frame.trimmed().toString();
    return cleanerStartupFrames().contains(text) ? QString() : text;
}

QStringList CleanStack(const std::exception& e)
{
    try {
        const auto* own = dynamic_cast<const RuntimeException*>(&e);
        if (!own)
            return {};
        QStringList lines;
        for (const QString& frame : own->Stack()) {
            const QString line = CleanFrame(frame);
            if (!line.isEmpty())
                lines << line;
        }
        return lines;
    } catch (...) {
        // Building the strings can itself throw, for instance when memory runs out; the lines
        // gathered so far are then given up for an empty list.
        return {};
    }
}

} // namespace StackCleaner
