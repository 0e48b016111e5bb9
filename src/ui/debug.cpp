/*
 * Shows values as lines of text in one small tool window, and log() also appends them to a file.
 * instance() builds the window on demand; closing deletes it, which empties g_window, so the next
 * call builds a new one and its constructor removes the log file again. print() and log() both get
 * their text from Convert(), so the window and the file show a value alike.
 */
#include "ui/debug.h"

#include "files/BoundedFile.h"
#include "platform/RuntimeException.h"
#include "ui/StackCleaner.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <stdexcept>

namespace {

QPointer<debug> g_window;

} // namespace

debug* debug::instance()
{
    if (!g_window) {
        g_window = new debug;
        g_window->show();
    }
    return g_window;
}

debug::debug() : QWidget(nullptr, Qt::Tool)
{
    // The window has no parent to delete it, so closing is what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Debug"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(300, 300);
    QFont font = this->font();
    font.setPointSize(11);
    m_text = new QPlainTextEdit(this);
    m_text->setFont(font);
    m_text->setTabChangesFocus(true);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), this);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    for (QPushButton* b : {m_selectAll, m_clear}) {
        b->setFont(font);
        // A click on a button leaves the keyboard focus where it was, so the text can keep it
        // after Select All.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_selectAll, &QPushButton::clicked, this, &debug::SelectAll);
    connect(m_clear, &QPushButton::clicked, this, &debug::clear);
    Event_Open();
}

debug::~debug() = default;

void debug::Event_Open()
{
    QFile::remove(logFile());
}

void debug::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout is drawn for 300 x 300: the text fills it above a 14-pixel button row.
    m_text->setGeometry(-1, -1, width() + 2, height() - 13);
    // At a height of 300 the text ends at y = 286 (-1 + 287), just where the buttons begin. Its
    // left and right edges lie one pixel outside the window.
    m_selectAll->setGeometry(0, height() - 14, 70, 14);
    m_clear->setGeometry(70, height() - 14, 70, 14);
}

QString debug::logFile()
{
    // Worked out at each call, so a change of the working folder also changes the file that later
    // log() calls write to.
    return QDir::currentPath() + QStringLiteral("/debug.txt");
}

QString debug::Convert(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("Nil");
    // Only these exact types match; a float or a qint64, for example, ends as an empty string and
    // prints as a blank line.
    switch (value.typeId()) {
    case QMetaType::Int: return QString::number(value.toInt());
    // Six significant digits at most: 1234567.0 becomes 1.23457e+06.
    case QMetaType::Double: return QString::number(value.toDouble());
    case QMetaType::QString: return value.toString();
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>();
        return QStringLiteral("%1:%2:%3").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    default: break;
    }
    if (value.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return QStringLiteral("Object");
    return QString();
}

void debug::print(const QVariant& value)
{
    // A cursor of its own inserts at the end, so text the user has selected is not replaced.
    // Making it the view's cursor afterwards does drop that selection.
    QTextCursor end(m_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(Convert(value) + QLatin1Char('\n'));
    m_text->setTextCursor(end);
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}

void debug::log(const QVariant& value)
{
    print(value);
    if (!appendToFile(logFile(), (Convert(value) + QLatin1Char('\n')).toUtf8(), false, true))
        throw std::runtime_error("debug.txt could not be written");
}

void debug::SelectAll()
{
    m_text->selectAll();
}

void debug::clear()
{
    m_text->clear();
}

bool debug::_EditSelectAll_Action()
{
    SelectAll();
    return false;
}

QString debug::CallStack() const
{
    // An exception of the program's own records where it was raised.
    try {
        throw RuntimeException("call stack");
    } catch (const RuntimeException& e) {
        return StackCleaner::CleanStack(e).join(QLatin1Char('\n'));
    }
}
