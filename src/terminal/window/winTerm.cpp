// The terminal window: its layout and controls, the views made at their first use, the
// accessors, the window ID, closing, and how the application makes and recognises windows.
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "chart/Figure.h"
#include "connection/DataConnection.h"
#include "controls/AnchorSurface.h"
#include "controls/Appearance.h"
#include "controls/BetterToolBar.h"
#include "controls/BetterToolbarButton.h"
#include "controls/AccessibleCellTable.h"
#include "controls/AccessibleIndicator.h"
#include "controls/ElidedLabel.h"
#include "controls/LED.h"
#include "controls/LEDStat.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ProgressWheel.h"
#include "controls/Resources.h"
#include "controls/TerminalFont.h"
#include "controls/ToolButtonCanvas.h"
#include "menus/ApplicationMenu.h"
#include "menus/MainMenuDefinition.h"
#include "menus/MenuUpdate.h"
#include "platform/SteadyHeap.h"
#include "platform/WindowPlacement.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalWindowFactory.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/InputLine.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/views/RasterView.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QSerialPortInfo>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QFontInfo>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr QSize DesignSize(700, 480);
constexpr Qt::Edges LTRB = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges LRB = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges TRB = Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges LT = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges LB = Qt::LeftEdge | Qt::BottomEdge;
constexpr Qt::Edges RB = Qt::RightEdge | Qt::BottomEdge;

}  // namespace

// Designed geometry of the window's visible controls, in creation order.
struct WinTermControlDesign {
    const char* name;
    int index;  // element of a control array, -1 for none
    QRect rect;
    Qt::Edges edges;
    bool visible;
    bool enabled;
    int tab;
};

namespace {
using ControlDesign = WinTermControlDesign;

const ControlDesign kDesign[] = {
    {"txtDataWrap", -1, {724, -1, 702, 426}, LTRB, true, true, 6},
    {"txtLine", -1, {724, 439, 678, 22}, LRB, false, true, 7},
    {"listData", -1, {-1, -1, 702, 426}, LTRB, false, false, 3},
    {"txtDataNoWrap", -1, {1449, -1, 702, 426}, LTRB, true, true, 12},
    {"InvisibleCanvas", -1, {-37, -53, 24, 25}, LT, true, true, 13},
    {"PrintArea", -1, {-132, -128, 100, 100}, LT, false, true, 14},
    {"cvData", -1, {-1, 519, 702, 426}, LTRB, false, true, 15},
    {"figData", -1, {724, 519, 702, 426}, LTRB, true, true, 16},
    {"figScrollX", -1, {724, 942, 687, 16}, LRB, false, true, 17},
    {"figScrollY", -1, {1423, 519, 16, 411}, TRB, false, true, 18},
    {"labTX", -1, {491, 435, 32, 16}, RB, true, true, 19},
    {"LEDTX", -1, {470, 435, 16, 16}, RB, true, true, 20},
    {"labLineStat", 4, {659, 435, 32, 16}, RB, true, true, 21},
    {"LEDStat", 4, {638, 435, 16, 16}, RB, true, true, 22},
    {"labLineStat", 2, {603, 435, 32, 16}, RB, true, true, 23},
    {"LEDStat", 2, {582, 435, 16, 16}, RB, true, true, 24},
    {"labLineStat", 0, {547, 435, 32, 16}, RB, true, true, 25},
    {"LEDStat", 0, {526, 435, 16, 16}, RB, true, true, 26},
    {"labStatus", 2, {355, 435, 102, 16}, RB, true, true, 27},
    {"labRX", -1, {491, 453, 32, 16}, RB, true, true, 29},
    {"LEDRX", -1, {470, 453, 16, 16}, RB, true, true, 30},
    {"labLineStat", 5, {659, 453, 32, 16}, RB, true, true, 31},
    {"LEDStat", 5, {638, 453, 16, 16}, RB, true, true, 32},
    {"labLineStat", 3, {603, 453, 32, 16}, RB, true, true, 33},
    {"LEDStat", 3, {582, 453, 16, 16}, RB, true, true, 34},
    {"labLineStat", 1, {547, 453, 32, 16}, RB, true, true, 35},
    {"LEDStat", 1, {526, 453, 16, 16}, RB, true, true, 36},
    {"wheelStatus", -1, {441, 453, 16, 16}, RB, false, true, 37},
    {"popStatus", -1, {0, 426, 30, 54}, LB, true, true, 40},
    {"btnHistory", -1, {1402, 439, 22, 22}, RB, false, true, 41},
    {"labStatus", 0, {30, 435, 324, 16}, LRB, true, true, 28},
    {"labStatus", 1, {30, 453, 405, 16}, LRB, true, true, 38},
};

// The status bar: the band below the views, laid out for a 12-pixel font. A larger desktop
// font grows it by the font's pixel size over 12 (at most kStatusMaxScale, so the port label
// keeps some room), about the content's bottom right corner; the views end above it.
constexpr int kStatusTop = 426;
constexpr double kStatusMaxScale = 1.6;

double statusScale()
{
    return qBound(1.0, QFontInfo(QApplication::font()).pixelSize() / 12.0, kStatusMaxScale);
}

// How much wider the status bar's lights and labels right of the port label grew.
int statusGrowth()
{
    constexpr int kRightCluster = 346;  // from the port label's right edge to the content's
    return int(std::lround(kRightCluster * (statusScale() - 1.0)));
}

ControlDesign fittedToFont(ControlDesign d)
{
    const double k = statusScale();
    QRect& r = d.rect;
    if (k <= 1.0 || r.left() >= DesignSize.width())  // views made later are placed then
        return d;
    constexpr int w = DesignSize.width();
    constexpr int h = DesignSize.height();
    const auto fromBottom = [k](int y) { return h - int(std::lround((h - y) * k)); };
    const auto fromRight = [k](int x) { return w - int(std::lround((w - x) * k)); };
    const auto times = [k](int x) { return int(std::lround(x * k)); };
    if (r.top() >= kStatusTop && r.top() < h) {
        const int left = d.edges.testFlag(Qt::LeftEdge) ? times(r.left()) : fromRight(r.left());
        const int right = d.edges.testFlag(Qt::RightEdge) ? fromRight(r.left() + r.width()) : times(r.left() + r.width());
        r = QRect(left, fromBottom(r.top()), right - left, fromBottom(r.top() + r.height()) - fromBottom(r.top()));
    } else if (d.edges.testFlag(Qt::TopEdge) && d.edges.testFlag(Qt::BottomEdge) && r.top() + r.height() == kStatusTop - 1) {
        r.setHeight(fromBottom(kStatusTop) - 1 - r.top());
    }
    return d;
}

ControlDesign design(const char* name, int index = -1)
{
    for (const ControlDesign& d : kDesign)
        if (qstrcmp(d.name, name) == 0 && d.index == index)
            return fittedToFont(d);
    Q_UNREACHABLE();
}

// Views made at their first use start hidden: switching views shows the one in use.
ControlDesign hidden(ControlDesign d)
{
    d.visible = false;
    return d;
}

// Line-state indicators: label text, bold (the lines a click toggles) and tooltip, by index.
struct LineStateDesign {
    const char* text;
    bool bold;
    const char* tooltip;
};

const LineStateDesign kLineStates[6] = {
    {"RTS", true, "RTS - Request To Send\n\nThis bit can be toggled manually."},
    {"CTS", false, "CTS - Clear To Send"},
    {"DTR", true,
     "DTR - Data Terminal Ready\n\nThis bit can be toggled manually (except on Windows when\nDTR Flow Control is "
     "enabled)."},
    {"DSR", false, "DSR - Data Set Ready"},
    {"DCD", false, "DCD - Data Carrier Detect"},
    {"RI", false, "RI - Ring Indicator"},
};

const char* const kTxTooltip =
    "Transmit Data Indicator\n\nTurns red if transmission is halted due to flow control\n\nThe TX line can be "
    "toggled manually to assert/deassert a serial BREAK signal.";
const char* const kRxTooltip = "Receive Data Indicator";
const char* const kStatusTooltips[3] = {
    "Serial Port Information\n\nSerial port name and settings",
    "Serial Port Status\n\nConnection status and receive/transmit byte counts\n\nDuring file capture, also displays capture status",
    "Display Status",
};
const char* const kWheelTooltip =
    "Serial Transmit Status\n\nA spinning wheel indicates that the Serial Transmit Thread is running,";
const char* const kQuickMenuTooltip =
    "Quick Menu\n\nprovides quick access to baud rate selection, capture options, etc.";
const char* const kInputHint = "Type a command here. Terminate by pressing ENTER.";

// Hands the hex view's cell drawing to the views; what they leave undrawn the list draws
// itself.
class HexCellDelegate : public QStyledItemDelegate {
public:
    HexCellDelegate(TerminalViews& views, QTableWidget* list) : QStyledItemDelegate(list), m_views(views), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->translate(option.rect.topLeft());
        const bool background = m_views.hexBackgroundPaint(m_list, painter, index.row(), index.column());
        const bool text = m_views.hexTextPaint(m_list, painter, index.row(), index.column());
        painter->restore();
        if (!background && !text)
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TerminalViews& m_views;
    QTableWidget* m_list;
};

// The status bar's labels follow the desktop's font.
QFont statusFont()
{
    return QApplication::font();
}

}  // namespace

winTerm::winTerm(WindowRegistry* windows, QWidget* parent)
    : QMainWindow(parent),
      m_connection(WinTermParts::connection(*this)),
      m_indicators(WinTermParts::indicators(*this)),
      m_document(WinTermParts::settingsDocument(*this)),
      m_appearance(WinTermParts::appearance(*this)),
      m_capture(WinTermParts::capture(*this)),
      m_forwarding(WinTermParts::forwarding(*this)),
      m_receive(WinTermParts::receivePipeline(*this)),
      m_views(WinTermParts::views(*this)),
      m_commands(WinTermParts::commands(*this)),
      m_output(WinTermParts::output(*this)),
      m_windows(windows ? windows : WindowRegistry::current())
{
    m_capture->setBeforeChange([this] { m_receive->finishRead(); });
    Layout();
    CreateControls();
    // The send path's parts, made after the tasks they drive.
    m_transmitQueue = WinTermParts::transmitQueue(*this, *m_txThread);
    m_macroRunner = WinTermParts::macroRunner(*this, *m_txMacroThread);
    m_keyboard = WinTermParts::keyboard(*this);
    runControlOpenHandlers();
    Event_Open();

    // The designed 700 x 480 is the content area, below the menu bar and the toolbar.
    layout()->activate();
    resize(size() + DesignSize - m_content->size());
    // Placed before it is shown, so the desktop maps it there, and again at the size it has
    // once shown (the controls follow a resize only then).
    placeAmongTerminals();
    // It takes the keyboard when it answers the user (InputAnswers), not when a script or
    // a timer opens it.
    show();
    // A status bar grown with the font widens the window by as much, so the port label keeps
    // its width (once shown, so that the controls follow).
    if (const int growth = statusGrowth())
        resize(width() + growth, height());
    fitAmongTerminals();
    // Where the desktop put the window, its frame known, is checked once it is on screen.
    keepOnScreenWhenShown(this);
    if (QWindow* native = windowHandle()) {
        connect(native, &QWindow::screenChanged, this, [this] {
            Event_Resizing();
            m_views->rasterScaleFactorChanged();
        });
    }
}

winTerm::~winTerm()
{
    m_output->removeStyledPrintPage();
    freeWindowId();
    steadyHeapReleased();  // what the window held goes back once the program is quiet
}

TerminalChart& winTerm::chart()
{
    if (!m_chart)
        m_chart = WinTermParts::chart(*this);
    return *m_chart;
}

FileTransfer* winTerm::fileTransfer()
{
    if (!m_fileTransfer)
        m_fileTransfer = WinTermParts::fileTransfer(*this);
    return m_fileTransfer;
}

void winTerm::Layout()
{
    buildMenuBar();
    m_content = new AnchorSurface(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->resize(DesignSize);
    m_content->setMinimumSize(250, 150);
    m_content->setMaximumSize(32000, 32000);
    setCentralWidget(m_content);
    setWindowTitle(QStringLiteral("Quillmar"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint | Qt::WindowFullscreenButtonHint);
    menuBar()->setVisible(true);

    m_resizedTimer = new QTimer(this);
    m_resizedTimer->setObjectName(QStringLiteral("ResizedTimer"));
    m_resizedTimer->setSingleShot(true);
    m_resizedTimer->setInterval(150);
    connect(m_resizedTimer, &QTimer::timeout, this, &winTerm::Event_Resized);
    connect(m_content, &AnchorSurface::resized, this, [this] {
        Event_Resizing();
        m_resizedTimer->start();
    });
}

void winTerm::buildMenuBar()
{
    buildMainMenu(menuBar());
    // Each menu update: automatic enabling, the application's enabling, then this window's.
    new MenuUpdater(menuBar(), [this] { m_commands->enableMenuItems(); });
    for (QAction* action : menuBar()->findChildren<QAction*>()) {
        if (action->menu() || action->isSeparator())
            continue;
        // Items the window binds no handler for go to the application's (New, Open, Close All,
        // Preferences, the Session, Remote and Help menus, About).
        connect(action, &QAction::triggered, this, [this, action] {
            const QString name = action->objectName();
            m_commands->handleMenuCommand(name) || ApplicationMenu::handle(name) || m_commands->handleStandardEditCommand(name);
        });
    }
}

QWidget* winTerm::content() const
{
    return m_content;
}

void winTerm::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    // The status bar's controls are what the connection's indicators show.
    StatusBarControls bar;
    for (int i = 0; i < 6; ++i) {
        bar.lineLED[i] = m_LEDStat[i];
        bar.lineLabel[i] = m_labLineStat[i];
    }
    for (int i = 0; i < 3; ++i)
        bar.status[i] = m_labStatus[i];
    bar.txLabel = m_labTX;
    bar.txLED = m_LEDTX;
    bar.rxLabel = m_labRX;
    bar.rxLED = m_LEDRX;
    bar.wheel = m_wheelStatus;
    m_indicators->setControls(bar);
    describeStatusLights();
    if (auto* more = m_mWinTermToolBar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More Toolbar Buttons"));
}

// The status bar's lights and the quick menu for screen readers: each light and its label
// are one node, named by the label; what a click acts on has a press action that does what
// the click does (a release in its middle).
void winTerm::describeStatusLights()
{
    const auto releaseInside = [](QWidget* w) { return QPoint(w->width() / 2, w->height() / 2); };
    AccessibleIndicator::makeLight(m_LEDTX, m_labTX, [this, releaseInside] {
        const QPoint p = releaseInside(m_LEDTX);
        m_indicators->transmitReleased(m_LEDTX, p.x(), p.y());
    });
    AccessibleIndicator::makeLight(m_LEDRX, m_labRX, {});
    for (int i = 0; i < 6; ++i) {
        LED* led = m_LEDStat[i];
        std::function<void()> press;
        if (kLineStates[i].bold) {  // lines a click sets
            press = [this, led, i, releaseInside] {
                const QPoint p = releaseInside(led);
                m_indicators->lineReleased(led, i, p.x(), p.y());
            };
        }
        AccessibleIndicator::makeLight(led, m_labLineStat[i], std::move(press));
    }
    AccessibleIndicator::makePressable(m_popStatus, QString(), [this] { emit m_popStatus->Action(); });
}

// Names for screen readers where neither a caption nor a label gives one.
static void nameForScreenReaders(QWidget* control)
{
    static constexpr std::pair<const char*, const char*> kAccessibleNames[] = {
        {"txtDataWrap", "Received Text"}, {"txtDataNoWrap", "Received Text, Unwrapped"},
        {"cvData", "Received Text, Drawn"}, {"listData", "Received Data in Hex"}, {"figData", "Chart"},
        {"txtLine", "Input Line"}, {"popStatus", "Quick Menu"},
    };
    for (const auto& [name, text] : kAccessibleNames)
        if (control->objectName() == QLatin1String(name))
            control->setAccessibleName(QString::fromLatin1(text));
}

// Places a new control on the content area with its designed geometry (or the given one)
// and anchors.
template <typename W>
static W* place(AnchorSurface* surface, W* control, const WinTermControlDesign& d, const QRect& rect = QRect())
{
    control->setObjectName(QString::fromLatin1(d.name));
    if (d.index >= 0)
        control->setProperty("index", d.index);
    control->setGeometry(rect.isValid() ? rect : d.rect);
    control->setVisible(d.visible);
    control->setEnabled(d.enabled);
    surface->anchor(control, d.edges);
    nameForScreenReaders(control);
    return control;
}

void winTerm::_CreateControls0()
{
    // 1
    m_mWinTermToolBar = new BetterToolBar(this);
    m_mWinTermToolBar->setObjectName(QStringLiteral("mWinTermToolBar"));
    m_mWinTermToolBar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, m_mWinTermToolBar);
    connect(m_mWinTermToolBar, &BetterToolBar::Action, this,
            [this](BetterToolbarButton* item) { m_commands->toolbarAction(item); });
    connect(m_mWinTermToolBar, &BetterToolBar::DropDownMenuAction, this,
            [this](BetterToolbarButton* item, QAction* entry) { m_commands->toolbarMenuAction(item, entry); });

    // 2
    m_ConnectionTimer = new QTimer(this);
    m_ConnectionTimer->setObjectName(QStringLiteral("ConnectionTimer"));
    m_ConnectionTimer->setInterval(100);
    connect(m_ConnectionTimer, &QTimer::timeout, this, &winTerm::connectionTimerTick);

    // 3: the plain view the settings use is made when the controls open, the other
    // plain view when first used.

    // 4
    m_txtLine = place(m_content, new QLineEdit(m_content), design("txtLine"));
    m_txtLine->setFont(terminalFont(QStringLiteral("Courier"), 12));
    m_txtLine->setPlaceholderText(QString::fromLatin1(kInputHint));
    Appearance::setTextColours(m_txtLine, QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF));
    m_txtLine->setFrame(true);
    connect(m_txtLine, &QLineEdit::textChanged, this, [this](const QString& text) { keyboard().lineEdited(text); });
    bindControlEvents(m_txtLine);

    // 5
    m_txThread = new TransmitThread(this, 5);
    m_txThread->setObjectName(QStringLiteral("txThread"));
    m_txThread->setRunHandler([this](TransmitThread* t, CoopToken token) { return m_transmitQueue->run(t, std::move(token)); });

    // 6: the hex list, made when first used.

    // 7: see 3.

    // 8
    m_InvisibleCanvas = place(m_content, new QWidget(m_content), design("InvisibleCanvas"));
    m_InvisibleCanvas->setAttribute(Qt::WA_TranslucentBackground);
    m_InvisibleCanvas->setFocusPolicy(Qt::NoFocus);
    bindControlEvents(m_InvisibleCanvas);

    // 9: the print text area, made when first used.

    // 10: the connection, serial at 57600 8N1 without flow control until settings apply.
    m_tPort = new DataConnection(this);
    m_tPort->setObjectName(QStringLiteral("tPort"));
    m_tPort->ConnectionTimeout = 3;
    m_tPort->Settings.baud = 57600;
    m_tPort->Settings.dataBits = 3;
    m_tPort->Settings.parity = 0;
    m_tPort->Settings.stopBits = 0;
    m_tPort->Settings.flowCTS = false;
    m_tPort->Settings.flowDTR = false;
    m_tPort->Settings.flowXON = false;
    m_tPort->setDataTerminalReady(false);
    m_tPort->setRequestToSend(false);
    m_connection->setPort(m_tPort);
    connect(m_tPort, &DataConnection::DataReceived, this, [this] {
        m_receive->dataReceived(m_tPort->RXBytesAvailable(),
                                ReceivePipeline::millisecondStamps(m_settings, m_capture->file().CaptureEnabled));
    });
    connect(m_tPort, &DataConnection::Error, this, [this](int error) { m_connection->errorRaised(error); });
    connect(m_tPort, &DataConnection::LineStateChanged, this, [this] { m_indicators->checkLineStates(true); });
    connect(m_tPort, &DataConnection::ConnectFinished, m_connection.get(), &TerminalConnection::connectFinished);

    // 11
    m_DeviceMonitor = new QTimer(this);
    m_DeviceMonitor->setObjectName(QStringLiteral("DeviceMonitor"));
    m_DeviceMonitor->setInterval(200);
    connect(m_DeviceMonitor, &QTimer::timeout, this, [this] { m_connection->deviceMonitor(false); });

    // 12, 13: the drawn text and the chart, made when first used.

    // 14
    m_txMacroThread = new TransmitThread(this, 1);
    m_txMacroThread->setObjectName(QStringLiteral("txMacroThread"));
    m_txMacroThread->setRunHandler([this](TransmitThread* t, CoopToken token) { return m_macroRunner->run(t, std::move(token)); });

    // 15, 16: the chart's scroll bars, made with the chart.

    // 17, 19, 21, 23 with their LEDs; 25 to 30
    m_labTX = place(m_content, new QLabel(QStringLiteral("TX"), m_content), design("labTX"));
    m_labTX->setToolTip(QString::fromLatin1(kTxTooltip));
    m_LEDTX = createLED(new LED(m_content), design("LEDTX"), kTxTooltip);
    for (int i : {4, 2, 0})
        createLineStateIndicator(i);
    createStatusLabel(2, QStringLiteral("Display Paused"), false,
                      QString::fromLatin1(kStatusTooltips[2]));
    m_labRX = place(m_content, new QLabel(QStringLiteral("RX"), m_content), design("labRX"));
    m_labRX->setToolTip(QString::fromLatin1(kRxTooltip));
    m_LEDRX = createLED(new LED(m_content), design("LEDRX"), kRxTooltip);
    for (QLabel* l : {m_labTX, m_labRX}) {
        QFont f = statusFont();
        f.setBold(l == m_labTX);
        l->setFont(f);
        Appearance::setLabelColour(l);
        l->setAutoFillBackground(true);
    }
    bindControlEvents(m_labTX);
    createLineStateIndicator(5);
}

void winTerm::_CreateControls1()
{
    // 31 to 38
    createLineStateIndicator(3);
    createLineStateIndicator(1);
    m_wheelStatus = place(m_content, new ProgressWheel(m_content), design("wheelStatus"));
    m_wheelStatus->setToolTip(QString::fromLatin1(kWheelTooltip));

    m_popStatus = new ToolButtonCanvas(m_content);
    m_popStatus->Mask = Resources::_x_quick_menu();
    place(m_content, m_popStatus, design("popStatus"));
    m_popStatus->ButtonType = 0;
    m_popStatus->DisabledStyle = 0;
    m_popStatus->setValue(false);
    m_popStatus->ActionOnPress = false;
    m_popStatus->setFocusPolicy(Qt::NoFocus);
    m_popStatus->setToolTip(QString::fromLatin1(kQuickMenuTooltip));
    connect(m_popStatus, &ToolButtonCanvas::Action, this,
            [this] { m_commands->showQuickMenu(ConnectionIndicators::menuPoint(*m_popStatus)); });

    m_btnHistory = place(m_content, new NewBevelButton(m_content), design("btnHistory"));
    m_btnHistory->setCaption(QString());
    m_btnHistory->setCaptionAlignment(0);
    m_btnHistory->setButtonStyle(0);
    m_btnHistory->setMenuStyle(1);
    m_btnHistory->setValue(false);
    m_btnHistory->ActionOnPress = false;
    m_btnHistory->mMenuOpen = false;
    m_btnHistory->setFocusPolicy(Qt::NoFocus);
    m_btnHistory->MouseDown = [this](int, int) {
        keyboard().fillHistoryMenu(m_btnHistory);
        return false;  // the menu opens
    };
    connect(m_btnHistory, &NewBevelButton::MenuSelected, this, [this](QAction* item) {
        if (item)
            keyboard().chooseHistoryLine(item->data().toInt());
    });
    createStatusLabel(0, QStringLiteral("Port Information"), false,
                      QString::fromLatin1(kStatusTooltips[0]));
    createStatusLabel(1, QStringLiteral("Disconnected"), false,
                      QString::fromLatin1(kStatusTooltips[1]));
}

void winTerm::createStatusLabel(int index, const QString& text, bool bold, const QString& tooltip)
{
    auto* label = place(m_content, new ElidedLabel(text, m_content), design("labStatus", index));
    QFont f = statusFont();
    f.setBold(bold);
    label->setFont(f);
    label->setToolTip(tooltip);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // The port's name begins and its settings end the port label: both stay in sight.
    if (index == 0)
        label->setElideMode(Qt::ElideMiddle);
    // Counts change at every tick: a screen reader hears the text as often as the lights.
    label->setTellingInterval(LED::AnnounceMs);
    if (index == 2) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QColor red(0xFF, 0x00, 0x00);
        Appearance::setLabelColour(label, &red);
    } else {
        Appearance::setLabelColour(label);
    }
    m_labStatus[index] = label;
}

void winTerm::createLineStateIndicator(int index)
{
    const LineStateDesign& d = kLineStates[index];
    auto* label = place(m_content, new QLabel(QString::fromLatin1(d.text), m_content), design("labLineStat", index));
    QFont f = statusFont();
    f.setBold(d.bold);
    label->setFont(f);
    Appearance::setLabelColour(label);
    label->setToolTip(QString::fromLatin1(d.tooltip));
    label->setAutoFillBackground(true);
    m_labLineStat[index] = label;
    bindControlEvents(label);
    m_LEDStat[index] = createLED(new ::LEDStat(index, m_content), design("LEDStat", index), d.tooltip);
}

LED* winTerm::createLED(LED* led, const WinTermControlDesign& d, const char* tooltip)
{
    place(m_content, led, d);
    led->setToolTip(QString::fromLatin1(tooltip));
    led->setAccessibleName(QString::fromLatin1(tooltip).section(u'\n', 0, 0));
    led->setFocusPolicy(Qt::NoFocus);
    bindControlEvents(led);
    return led;
}

NewEditField* winTerm::createPlainView(const char* name, bool wrap)
{
    auto* view = place(m_content, new NewEditField(m_content), hidden(design(name)), lateRect(design(name)));
    view->setFont(terminalFont(QStringLiteral("Courier"), 12));
    Appearance::setTextColours(view, QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF));
    view->setFrameShape(QFrame::StyledPanel);
    view->setReadOnly(false);
    view->setTabChangesFocus(false);
    view->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    view->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setAlignment(Qt::AlignLeft);
    view->setFocusPolicy(Qt::StrongFocus);
    connect(view, &NewEditField::PasteRequested, this, [this] { m_keyboard->pasteClipboard(); });
    connect(view, &QTextEdit::selectionChanged, this, [this, view] { m_views->plainSelectionChanged(view); });
    bindControlEvents(view);
    return view;
}

void winTerm::runControlOpenHandlers()
{
    // The views open when they are made, the plain view in use once the settings apply.
    placeInputLine(m_txtLine, m_btnHistory, viewsOpenHeight(), m_settings);
    m_views->hex().selection() = {-1, -1};  // no hex selection
    m_controlsOpen = true;
}

// ---- views made at their first use ----
// A window shows one view at a time: the plain view its settings do not use, the hex list,
// the drawn text, the chart with its scroll bars and the print text area are made by their
// accessors when first asked for, hidden, laid out as if made with the window (where the
// hex view is, anchored, sized for the terminal mode), in its focus and stacking order, in
// the current fonts and colours. Code that walks the views reads the members and skips
// those not made.

int winTerm::viewsLeft() const
{
    return design("listData").rect.x();
}

// Opened, the views are one row shorter than designed.
int winTerm::viewsOpenHeight() const
{
    return design("listData").rect.height() - 1;
}

// The designed place, grown with the content area since the window was made (as far as
// the controls have followed it).
QRect winTerm::lateRect(const WinTermControlDesign& d) const
{
    return m_controlsOpen ? AnchorSurface::anchoredRect(d.rect, d.edges, m_content->laidOutSize() - DesignSize) : d.rect;
}

// Sizes a view made late as the terminal mode last sized the others (SetTerminalMode).
void winTerm::fitLateView(QWidget* view)
{
    if (m_viewsBottomGap >= 0)
        view->resize(view->width(), m_content->laidOutSize().height() - m_viewsBottomGap);
}

// Puts controls made late where the window's creation order would have: in the focus chain
// after the one made before them, and stacked below the one made after them.
void winTerm::orderLateControls(std::initializer_list<QWidget*> made)
{
    QWidget* const order[] = {m_txtDataWrap, m_txtLine,  m_listData,   m_txtDataNoWrap, m_InvisibleCanvas, m_PrintArea,
                              m_cvData,      m_figData,  m_figScrollX, m_figScrollY,    m_labTX};
    for (QWidget* w : made) {
        const auto at = std::find(std::begin(order), std::end(order), w);
        for (auto it = at; it != std::begin(order);) {
            if (QWidget* before = *--it) {
                QWidget::setTabOrder(before, w);
                break;
            }
        }
    }
    for (auto m = std::rbegin(made); m != std::rend(made); ++m) {
        const auto at = std::find(std::begin(order), std::end(order), *m);
        for (auto it = at + 1; it < std::end(order); ++it) {
            if (*it) {
                (*m)->stackUnder(*it);
                break;
            }
        }
    }
}

NewEditField* winTerm::makePlainView(bool wrap)
{
    NewEditField* view = createPlainView(wrap ? "txtDataWrap" : "txtDataNoWrap", wrap);
    (wrap ? m_txtDataWrap : m_txtDataNoWrap) = view;
    orderLateControls({view});
    m_views->openPlainView(view);
    if (m_controlsOpen)
        m_appearance->applyTo(view);
    fitLateView(view);
    return view;
}

QTableWidget* winTerm::makeListData()
{
    auto* list = place(m_content, new QTableWidget(0, 2, m_content), hidden(design("listData")), lateRect(design("listData")));
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setShowGrid(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->setItemDelegate(new HexCellDelegate(*m_views, list));
    // The cells are painted from the views, with no items: a screen reader reads them there.
    AccessibleCellTable::give(list, [views = m_views.get()](int row, int column) { return views->hex().cellText(row, column); },
                              HexView::kTextIndent);
    bindControlEvents(list);
    m_listData = list;
    orderLateControls({list});
    // Opening the list clears the selection; one made while the window runs keeps it.
    const QList<int> selection = m_views->hex().selection();
    m_views->openHexList(list);
    m_views->hex().selection() = selection;
    if (m_controlsOpen)
        m_appearance->applyTo(list);
    fitLateView(list);
    return list;
}

QTextEdit* winTerm::makePrintArea()
{
    auto* area = new QTextEdit(m_content);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    pal.setColor(QPalette::Text, QColor(0x00, 0x00, 0x00));
    area->setPalette(pal);
    place(m_content, area, design("PrintArea"));
    area->setAcceptRichText(true);
    area->setTabChangesFocus(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_PrintArea = area;
    orderLateControls({area});
    return area;
}

QWidget* winTerm::makeCvData()
{
    auto* canvas = place(m_content, new QWidget(m_content), hidden(design("cvData")), lateRect(design("cvData")));
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setAcceptDrops(true);
    bindControlEvents(canvas);
    m_cvData = canvas;
    orderLateControls({canvas});
    m_views->openRasterCanvas(canvas);
    fitLateView(canvas);
    return canvas;
}

Figure* winTerm::makeFigData()
{
    auto* chart = place(m_content, new Figure(m_content), hidden(design("figData")), lateRect(design("figData")));
    chart->AntiAlias = true;
    chart->EnableMouseEvents = true;
    chart->ScalingFactor = 0.0f;
    chart->setFocusPolicy(Qt::ClickFocus);
    chart->setMouseTracking(true);
    bindControlEvents(chart);
    m_figData = chart;
    for (QScrollBar** bar : {&m_figScrollX, &m_figScrollY}) {
        const bool x = bar == &m_figScrollX;
        const ControlDesign& d = design(x ? "figScrollX" : "figScrollY");
        *bar = place(m_content, new QScrollBar(x ? Qt::Horizontal : Qt::Vertical, m_content), d, lateRect(d));
        (*bar)->setRange(0, 100);
        (*bar)->setSingleStep(1);
        (*bar)->setPageStep(100);
        (*bar)->setTracking(true);
        (*bar)->setValue(x ? 100 : 50);
    }
    connect(m_figScrollX, &QScrollBar::valueChanged, this, [this](int value) { this->chart().scrolledX(value); });
    connect(m_figScrollY, &QScrollBar::valueChanged, this, [this](int value) { this->chart().scrolledY(value); });
    orderLateControls({chart, m_figScrollX, m_figScrollY});
    this->chart().open();
    fitLateView(chart);
    if (m_viewsBottomGap >= 0) {
        const int barTop = m_content->laidOutSize().height() - m_viewsBottomGap - m_figScrollX->height() - 1;
        m_figScrollY->resize(m_figScrollY->width(), barTop);
        m_figScrollX->move(m_figScrollX->x(), barTop);
    }
    return chart;
}

// ---- accessors ----

QLineEdit* winTerm::txtLine() const { return m_txtLine; }
MadeViews winTerm::madeViews() const
{
    return {m_txtDataWrap, m_txtDataNoWrap, m_listData, m_cvData, m_figData, m_figScrollX, m_figScrollY};
}

QTableWidget* winTerm::listData() const
{
    return m_listData ? m_listData : const_cast<winTerm*>(this)->makeListData();
}
QTextEdit* winTerm::PrintArea() const
{
    return m_PrintArea ? m_PrintArea : const_cast<winTerm*>(this)->makePrintArea();
}
QWidget* winTerm::cvData() const
{
    return m_cvData ? m_cvData : const_cast<winTerm*>(this)->makeCvData();
}
Figure* winTerm::figData() const
{
    return m_figData ? m_figData : const_cast<winTerm*>(this)->makeFigData();
}
QScrollBar* winTerm::figScrollX() const
{
    if (!m_figScrollX)
        figData();
    return m_figScrollX;
}
QScrollBar* winTerm::figScrollY() const
{
    if (!m_figScrollY)
        figData();
    return m_figScrollY;
}

int winTerm::controlIndex(const QObject* control)
{
    const QVariant v = control ? control->property("index") : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

// ---- window ID ----

int winTerm::takeWindowId()
{
    ID = m_windows ? m_windows->addTerminal(this) : -1;
    return ID;
}

void winTerm::freeWindowId()
{
    if (m_windows)
        m_windows->removeTerminal(this);
}

// ---- closing and window state ----

bool winTerm::closeWindow(bool appQuitting)
{
    m_closingForQuit = appQuitting;
    const bool closed = close();
    m_closingForQuit = false;
    return closed;
}

void winTerm::closeEvent(QCloseEvent* event)
{
    if (isClosing) {
        event->accept();
        return;
    }
    // The close questions run event loops; the window may be deleted while one is up.
    const QPointer<winTerm> self(this);
    const bool keep = Event_CancelClose(m_closingForQuit);
    if (!self)
        return;
    if (keep) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

void winTerm::setChanged(bool changed)
{
    if (m_changed == changed)
        return;
    m_changed = changed;
    Event_ContentsChanged();
}

void winTerm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        keepKeyboardOffMenuBar();
        if (isActiveWindow())
            Event_Activate();
        break;
    case QEvent::WindowStateChange:
        if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            keepBoundDialogInFront();
        break;
    case QEvent::ModifiedChange:
        setChanged(isWindowModified());
        break;
    default:
        break;
    }
}

BetterToolBar* winTerm::mWinTermToolBar() const { return m_mWinTermToolBar; }
NewEditField* winTerm::txtDataWrap() const
{
    return m_txtDataWrap ? m_txtDataWrap : const_cast<winTerm*>(this)->makePlainView(true);
}
NewEditField* winTerm::txtDataNoWrap() const
{
    return m_txtDataNoWrap ? m_txtDataNoWrap : const_cast<winTerm*>(this)->makePlainView(false);
}
ToolButtonCanvas* winTerm::popStatus() const { return m_popStatus; }
NewBevelButton* winTerm::btnHistory() const { return m_btnHistory; }

// The window's meta-object is compiled here, with the window's own files, not with every other class's.
#include "moc_winTerm.cpp"

// ---- making and recognising windows ----

// The application's way to make and recognise terminal windows (TerminalWindowFactory.h).
namespace TerminalWindows {

TerminalControl* make(WindowRegistry* registry)
{
    auto* w = new winTerm(registry);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

void setPortCount(TerminalControl* window, int count) { window->connectionPart()->PortCount = count; }

void setDialogFactories(std::function<QDialog*(DialogTerminal*, const QString&)> fileXferConfig,
                        std::function<QWidget*(DialogTerminal*)> captureFilename)
{
    winTerm::createFileXferConfig = std::move(fileXferConfig);
    winTerm::createCaptureFilenameDialog = std::move(captureFilename);
}

} // namespace TerminalWindows
