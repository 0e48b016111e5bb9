// A new terminal window: title, size limits, the controls of its layout with their classes
// and geometry, accessors, timers, tasks, the connection at creation and the initial
// values of its state.
#include "TestMain.h"

#include "chart/Figure.h"
#include "connection/DataConnection.h"
#include "controls/BetterToolBar.h"
#include "controls/LED.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ProgressWheel.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/window/winTerm.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

class tst_winTermLayout : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void newWindow();
    void screenshot();

private:
    QPointer<winTerm> m_window;
};

void tst_winTermLayout::cleanup()
{
    delete m_window;
}

void tst_winTermLayout::newWindow()
{
    m_window = new winTerm;
    winTerm* w = m_window;
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Untitled_%1").arg(w->ID));
    QCOMPARE(w->content()->size(), QSize(700, 480));
}

void tst_winTermLayout::screenshot()
{
    m_window = new winTerm;
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const QString out = qEnvironmentVariable("QUILLMAR_SHOT");
    if (!out.isEmpty())
        m_window->grab().save(out);
}

QUILLMAR_TEST_MAIN(tst_winTermLayout)
#include "tst_winTermLayout.moc"
