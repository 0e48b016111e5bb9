#include "dialogs/chartprops/ChartDialogFrame.h"

#include "dialogs/chartprops/ChartDialogRules.h"
#include "dialogs/DialogTerminal.h"

#include <QCloseEvent>

ChartDialogFrame::ChartDialogFrame(QWidget* terminal, const DialogDesign& design)
    : QDialog(terminal), m_term(terminal), m_termObject(terminal)
{
    setObjectName(QString::fromLatin1(design.objectName));
    setAttribute(Qt::WA_DeleteOnClose);
    // A document window without title-bar buttons, of one size: OK and Cancel close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setFixedSize(design.width, design.height);
    setSizeGripEnabled(false);
    const QString title = QString::fromLatin1(design.title);
    setWindowTitle(terminal ? ChartDialogRules::dialogTitle(title, terminal->windowTitle()) : title);
    m_controls.build(this, design.rows);
    if (terminal)
        terminal->installEventFilter(this);
}

// The terminal drops a filter that is gone by itself; the terminal may be half destroyed here.
ChartDialogFrame::~ChartDialogFrame() = default;

QWidget* ChartDialogFrame::control(const QString& name, int index) const
{
    return m_controls.control(name, index);
}

DialogTerminal* ChartDialogFrame::terminal() const
{
    DialogTerminal* term = DialogTerminal::of(m_term.data());
    return term && !term->closing() ? term : nullptr;
}

void ChartDialogFrame::closeDialog()
{
    m_closing = true;
    close();
}

void ChartDialogFrame::Event_Close()
{
    if (DialogTerminal* term = DialogTerminal::of(m_term.data()))
        term->boundDialog() = nullptr;
}

void ChartDialogFrame::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (!m_closing) {
        // Closed by the desktop rather than by OK or Cancel: as Cancel, which may refuse.
        cancelRequested();
        if (!m_closing) {
            event->ignore();
            return;
        }
    }
    m_closed = true;
    Event_Close();
    event->accept();
}

void ChartDialogFrame::reject()
{
    if (!m_closed)
        cancelRequested();
}

bool ChartDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The terminal has closed: the dialog goes with it, writing nothing.
    // While the terminal is being destroyed it is no DialogTerminal any more: dynamic_cast tells.
    if (watched == m_termObject && event->type() == QEvent::Hide && !m_closed) {
        DialogTerminal* term = dynamic_cast<DialogTerminal*>(watched);
        if (term && term->closing()) {
            m_closing = true;
            close();
        }
    }
    return QDialog::eventFilter(watched, event);
}
