// The chart property dialogs end to end: numbers from a python peer over a socat pty reach
// the chart view; the chart and trace dialogs change how it is drawn; the settings file
// saved afterwards holds the chosen values, and a terminal that loads it shows the same
// controls and traces again.
#include "PtyPair.h"
#include "TestPython.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/connection/TerminalConnection.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"
#include "chart/TraceProperySet.h"
#include "controls/NumberField.h"
#include "controls/SmartColorWell.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/chartprops/ChartDialogWidgets.h"
#include "dialogs/chartprops/winChartProperties.h"
#include "dialogs/chartprops/winTraceProperties.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// One scenario runs through two terminals. Lines from a child process fill the receive buffer,
// redrawnChart turns the buffer into a figure, and each dialog writes settings that the next
// redraw picks up. The order matters: the three traces must exist before the trace dialog can edit
// the second, and the first terminal is gone before the second loads the file. The helpers stand
// in for the user: one sends a menu action to the chart and returns the dialog bound to the
// window, the other redraws until the chart reports that it is done.
QWidget* chooseChartMenuItem(TerminalControl* w, const char* text)
{
    // The action carries nothing but its text, so the text alone picks the dialog. It lives on the
    // stack and is gone when the helper returns.
    QAction item(text);
    TestTerminal::chart(w).contextMenuAction(&item);
    return DialogTerminal::of(w->widget())->boundDialog().data();
}

// The chart as the window shows it after a redraw of its receive buffer.
Graph* redrawnChart(TerminalControl* w)
{
    TerminalChart& chart = TestTerminal::chart(w);
    // The cap keeps a redraw that never reports its end from hanging the test; the compares in the
    // caller then judge what was drawn.
    for (int draws = 0; !chart.drawFromBuffer(false) && draws < 1000; ++draws) {
    }
    return chart.figure()->Graph(qsizetype(0));
}

}  // namespace

class tst_ChartDialogsLive : public QObject {
    Q_OBJECT
private slots:
    void settingsChosenInTheDialogsSurviveSaveAndReload();
};

void tst_ChartDialogsLive::settingsChosenInTheDialogsSurviveSaveAndReload()
{
    TestSeams::reset();
    // Declared before the terminals, so the directory is removed only after they are destroyed.
    QTemporaryDir dir;
    const QString file = dir.filePath("chart.QuillmarSettings");
    // Held by pointer so that it can be destroyed halfway, before the second terminal is made.
    auto term = std::make_unique<TestTerminal>();
    TerminalControl* w = term->control();

    // The peer writes "i,sin,square" lines.
    PtyPair pair;
    QVERIFY(pair.isValid());
    // The terminal takes one end of the pair and the peer writes to the other, pathB.
    w->settings<ConnectionSettings>().PortName = pair.pathA();
    w->settings<ConnectionSettings>().BaudRate = 115200;
    w->connectPort();
    QVERIFY2(w->portOpen(), qPrintable(TestTerminal::connection(w).LastConnectionErrorMessage));
    const int lines = 40;
    QProcess peer;
    // With -c, sys.argv[0] is "-c" itself, so the path is argv[1] and the line count argv[2]. For
    // i = 5 the peer writes "5,0.841,25".
    peer.start(testPython(), {"-c",
                           "import sys, math\n"
                           "f = open(sys.argv[1], 'w')\n"
                           "for i in range(int(sys.argv[2])):\n"
                           "    f.write('%d,%.3f,%d\\n' % (i, math.sin(i / 5.0), i * i)); f.flush()\n",
                           pair.pathB(), QString::number(lines)});
    QVERIFY(peer.waitForStarted(5000));
    // Complete lines are counted by their line ends, and a buffer that does not exist yet counts
    // as 0.
    auto received = [&] { return w->receiveBuffer() ? w->receiveBuffer()->data().count('\n') : 0; };
    QVERIFY2(WindowProgress::until(w, [&] { return received() >= lines; }, "the peer's lines"),
             qPrintable(QStringLiteral("%1 of %2 lines").arg(received()).arg(lines)));
    // QTRY keeps the event loop running, which QProcess needs to notice that its child has ended.
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QProcess::NotRunning, 5000);
    // Three fields in each line make three traces, and the settings hold one property set for
    // each.
    QCOMPARE(redrawnChart(w)->TraceCount(), 3);
    QCOMPARE(w->settings<ChartSettings>().TraceProperties.size(), 3);

    // Chart: "Days", fixed Y limits, a TAB separator.
    auto* chart = qobject_cast<winChartProperties*>(chooseChartMenuItem(w, "Chart Properties..."));
    QVERIFY(chart);
    chart->popXTimeScale()->setCurrentIndex(3);
    chart->rbYAutoScale(1)->click();
    chart->txtMinY()->setText("-2");
    chart->txtMaxY()->setText("500");
    // Everything is selected so that the typed tab replaces the old separator. Ctrl is needed
    // because Tab alone moves the focus.
    chart->txtTimeStampSeparator()->selectAll();
    QTest::keyClick(chart->txtTimeStampSeparator(), Qt::Key_Tab, Qt::ControlModifier);
    chart->btnOK()->click();
    QVERIFY(w->settingsChanged());
    Graph* g = redrawnChart(w);
    // The limits come as X minimum, X maximum, Y minimum, Y maximum, so two values from index 2
    // are the Y pair.
    QCOMPARE(g->Limits().mid(2, 2), QList<double>({-2, 500}));

    // Traces: the second gets a label, a colour and a scale of 100.
    auto* traces = qobject_cast<winTraceProperties*>(chooseChartMenuItem(w, "Trace Properties..."));
    QVERIFY(traces);
    // Rows count from 0, so this is the second trace; the edits below go to the selected row.
    traces->lTraces()->setListIndex(1);
    traces->txtLabel()->setText("Sine");
    // The answer has to be ready before pickColor asks for a colour.
    TestSeams::prompter()->answerColor(QColor(0x336699));
    traces->cColor()->pickColor();
    // Each click up multiplies the scale by ten: 1, 10, 100.
    traces->udSacalar()->click(true);
    traces->udSacalar()->click(true);
    traces->btnOK()->click();
    g = redrawnChart(w);
    // The factor is added to the name of the drawn trace only; the stored label stays "Sine", as
    // the reloaded list shows.
    QCOMPARE(g->Trace(1)->DisplayName, QString("Sine (x100)"));
    QCOMPARE(g->Trace(1)->LineColor, QColor(0x336699));
    QVERIFY(qAbs(g->Trace(1)->y.at(5) - 84.1) < 1e-9);  // sin(1) as written, times 100

    // Saved: the file holds the chosen values.
    w->setDocument(file);
    QVERIFY(w->saveSettingsFile(file, false, false));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList text = QString::fromUtf8(saved.readAll()).split('\n');
    // Returns the text after "key = " from the first line that starts with it. The " = " in the
    // prefix keeps a key from matching a longer one, and "(none)" makes a missing key visible in
    // the failed compare.
    auto line = [&](const QString& key) {
        for (const QString& l : text)
            if (l.startsWith(key + " = "))
                return l.mid(key.size() + 3).trimmed();
        return QString("(none)");
    };
    QCOMPARE(line("ChartXAxisScaleRatio"), QString("86400"));
    QCOMPARE(line("ChartYAutoLimits").toLower(), QString("false"));
    QCOMPARE(line("ChartYLimitMin"), QString("-2"));
    QCOMPARE(line("ChartYLimitMax"), QString("500"));
    // The tab is saved as the digits of its character code, so it is not lost as white space when
    // the line is trimmed.
    QCOMPARE(line("ChartTimeStampSeparator"), QString("09"));
    w->disconnectPort();
    term.reset();

    // Loaded into a new terminal: the same controls and traces.
    TestTerminal term2;
    TerminalControl* w2 = term2.control();
    QVERIFY(w2->loadSettingsFile(file));
    chart = qobject_cast<winChartProperties*>(chooseChartMenuItem(w2, "Chart Properties..."));
    QVERIFY(chart);
    QCOMPARE(chart->popXTimeScale()->currentText(), QString("Days"));
    QVERIFY(chart->rbYAutoScale(1)->isChecked());
    QCOMPARE(chart->txtMinY()->text(), QString("-2"));
    QCOMPARE(chart->txtMaxY()->text(), QString("500"));
    QCOMPARE(chart->txtTimeStampSeparator()->text(), QString("\t"));
    chart->btnCancel()->click();
    traces = qobject_cast<winTraceProperties*>(chooseChartMenuItem(w2, "Trace Properties..."));
    QVERIFY(traces);
    // This terminal has received no data, so its three rows can only come from the file.
    QCOMPARE(traces->lTraces()->RowCount(), 3);
    QCOMPARE(traces->lTraces()->cell(1, 0), QString("Sine"));
    traces->lTraces()->setListIndex(1);
    QCOMPARE(traces->cColor()->ColorSelected, QColor(0x336699));
    QCOMPARE(traces->txtScalar()->text(), QString("100"));
    traces->btnCancel()->click();
    // Fails if a prompt came up that the test had not prepared an answer for.
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

QUILLMAR_TEST_MAIN(tst_ChartDialogsLive)
#include "tst_ChartDialogsLive.moc"
