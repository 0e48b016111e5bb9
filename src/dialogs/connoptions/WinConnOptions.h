// WinConnOptions: the connection options dialog of one terminal window. Its twelve pages of
// controls edit the terminal's settings: SetGUI copies them into the controls when the
// dialog opens; on OK GetGUI writes the controls into a copy of the terminal's settings as
// they are then (what changed in the window meanwhile and has no control here is kept) and
// assigns the copy, after which the terminal applies what the values alone do not (fonts,
// toolbar, terminal mode, the connection's transport, the options of an open serial port). Cancel
// drops nothing but the controls.
//
// The dialog is a modeless child window of its terminal; the terminal opens it with openOptions
// and holds it in mWinConnOptions while it is open. Its controls, their events and the rules
// that move their values are the entries of one table (ConnOptionsTable.h); each control is
// reached through an accessor named after it.
// It works against OptionsTerminal, so it can edit a fake as well as a real winTerm, and it
// opens its sub-dialogs through OptionsSubDialogs.
//
//   auto* d = new WinConnOptions(std::make_unique<WinTermOptions>(window));  // built, filled
//   window->showOverTerminal(d, false);
#pragma once

#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/engine/DialogControls.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class BetterToolbarButton;
class HexField;
class KeywordFormatSet;
class NewBevelButton;
class NumberField;
class OptionsList;
class OptionsTerminal;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class SmartColorWell;
struct OptionsCellStyle;
struct TerminalSettings;

class WinConnOptions : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog for a terminal window (its child) through the window's adapter
    // (terminal/window/WinTermOptions.h), which it keeps, and runs Event_Open.
    explicit WinConnOptions(std::unique_ptr<OptionsTerminal> terminal);
    // The same for any OptionsTerminal (a test's fake); parent: the window it belongs to.
    explicit WinConnOptions(OptionsTerminal& terminal, QWidget* parent = nullptr);
    ~WinConnOptions() override;

    // ---- Properties ----
    bool GUISet = false;
    int CurrentCanvas = 0;
    const bool Multipage = true;
    bool DisplayRefreshRequired = false;
    bool PortSettingsChanged = false;
    int BaudRate = 0;  // the rate of the rate row selected last
    int CustomBaudRate = 0;
    QString TCPconfigStr;
    QPointer<QWidget> CurrentModalWindow;
    QString CustomPortName;
    int CustomFontSize = 0;
    QList<int> FontSizes;
    int CustomTextFontSize = 0;
    int CustomHexFontSize = 0;
    int CustomInputFontSize = 0;
    bool isClosing = false;

    OptionsTerminal& mWinTerm() const { return *m_term; }

    // ---- Controls ----
    // The control registered under a name (and member index); null when there is none.
    QWidget* control(const QString& name, int index = -1) const;
#define QM_ROW(Class, name, ...) Class* name() const;
#define QM_ARRAY(Class, name, ...) Class* name(int index) const;
#define QM_MEMBER(...)
#include "dialogs/connoptions/ConnOptionsTable.h"
#undef QM_ROW
#undef QM_ARRAY
#undef QM_MEMBER

    // ---- Methods ----
    void GetGUI();
    void SetGUI();
    void ActivateCanvas(int index);
    void InitializeCanvases();
    void GetSerialPorts();
    void GetBaudRates();
    void GetEncodings();
    void AdjustPopMenuTextSize();
    // Places a sub-window 15 below the dialog's top, centred over it, binds it to the dialog
    // and the terminal, and shows it. Modal: returns the window's result when it has closed
    // (a nested loop; the dialog may be gone by then). Modeless: returns 0 at once.
    int ShowLocalModalWindow(QWidget* window, bool modal);
    // What a sub-window does when it closes: the dialog is the terminal's bound window again.
    void subDialogClosed();
    void UpdatePortBevelButton();
    void UpdateMacrosList();
    void UpdateKeywordsList();
    int GetPageIndex(const QString& name) const;
    void GetFontSizes(QComboBox* popup);
    // The colour wells and the text preview in the colours the terminal shows.
    void showTextColours();

    // The rows of PopPort as last built.
    const QList<OptionsRules::PortRow>& portRows() const { return m_portRows; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void construct();
    void Layout();
    void CreateControls();
    void bindEvents();
    void Event_Open();
    void Event_Close();
    void Event_Activate();

    // Selecting a pop-up row (or a list row, a check box) as the user would: handlers run.
    static void setRows(QComboBox* popup, const QStringList& rows);
    bool pickingColor() const;
    void showWarning(const QString& message);
    void fillPortInfoMenu(const QStringList& rows);
    void customFontSize(QComboBox* popup, int storedSize, int& customSize);
    // The parts of handlers that wait for a modal sub-window; queued, so the control that
    // raised the event has finished with it first.
    void customBaudRateFlow();
    void portActionFlow(OptionsRules::PortRow::Kind kind);
    void otherFontSizeFlow(QComboBox* popup);
    void capturePathFlow();
    int selectedSize(QComboBox* popup) const;

    // ---- The rules of the controls the table gives to the dialog's own functions ----
    // (QM_BY: set fills the control from the terminal's settings, get stores it in the copy
    // OK assigns and returns false when the dialog went meanwhile.)
    struct RowValue;
    static const std::vector<RowValue>& rowValues();
    void setValue(const RowValue& row);
    bool getValue(const RowValue& row, TerminalSettings& s);
    void setPort();
    bool getPort(TerminalSettings& s);
    void setBaudRate();
    bool getBaudRate(TerminalSettings& s);
    void setKeywords();
    bool getKeywords(TerminalSettings& s);
    void setTextEncoding();
    bool getTextEncoding(TerminalSettings& s);
    void setReceiveBuffer();
    bool getReceiveBuffer(TerminalSettings& s);
    void setForwarding();
    bool getForwarding(TerminalSettings& s);
    void setPacketSize();
    bool getPacketSize(TerminalSettings& s);
    void setRefreshInterval();
    bool getRefreshInterval(TerminalSettings& s);
    void setTextFont();
    bool getTextFont(TerminalSettings& s);
    void setHexFont();
    bool getHexFont(TerminalSettings& s);
    void setTextSize();
    bool getTextSize(TerminalSettings& s);
    void setInputSize();
    bool getInputSize(TerminalSettings& s);
    void setHexSize();
    bool getHexSize(TerminalSettings& s);
    void setSize(QComboBox* popup, int size);
    void storeSize(QComboBox* popup, int& setting, const char* key) const;
    void setToolbarItems();
    bool getToolbarItems(TerminalSettings& s);

    // ---- Handlers (one body may serve several controls, as the binding table says) ----
    void lbPages_Change(QWidget* sender);
    void btnOK_Action(QWidget* sender);
    void btnCancel_Action(QWidget* sender);
    void btnHelp_Action(QWidget* sender);
    void PopPort_Change(QWidget* sender);
    std::optional<OptionsRules::PortRow::Kind> portActionAt(int row) const;
    // The rows of the port, baud-rate and size lists that open a sub-dialog act when chosen
    // (picked in the pop-up or taken with Return), not when the selection only moves onto them.
    void bindActionRows();
    void PopBaudrate_Change(QWidget* sender);
    void PopDataBits_Change(QWidget* sender);  // also parity and stop bits
    void chkFlowControl_Action(QWidget* sender);
    void btnRescan_Action(QWidget* sender);
    void BevelPortInfo_MenuSelected(QWidget* sender, QAction* item);
    bool txtNoOfSpaces_KeyDown(QWidget* sender, const QString& key);  // the 15 number and hex fields
    bool txtFormatTABtextColumnWidth_KeyDown(QWidget* sender, const QString& key);  // the two TAB fields
    bool txtRXDataTimeStampSeparator_KeyDown(QWidget* sender, const QString& key);
    // The 18 check boxes and 4 pop-ups that change what the views show: OK redraws them.
    void requestDisplayRefresh(QWidget* sender);
    void chkRXDataTimeStampWaitForEOL_Action(QWidget* sender);
    void chkRXDataTimeStampWaitForTerminationString_Action(QWidget* sender);
    void btnAddKeyword_Action(QWidget* sender);
    void btnDeleteKeyword_Action(QWidget* sender);
    bool lKeywords_MouseDown(QWidget* sender, int x, int y);
    void lKeywords_DoubleClick(QWidget* sender);
    bool lKeywords_KeyDown(QWidget* sender, const QString& key);  // the four editable lists
    void lKeywords_Open(QWidget* sender);
    void popFont_Change(QWidget* sender);
    void popTextSize_Change(QWidget* sender);
    void popHexFont_Change(QWidget* sender);
    void popHexSize_Change(QWidget* sender);
    void lSource_Open(QWidget* sender);
    void cBackGroundColor_ColorChange(QWidget* sender, const QColor& c);
    void cTextColor_ColorChange(QWidget* sender, const QColor& c);
    bool cBackGroundColor_MouseDown(QWidget* sender, int x, int y);  // also cLocalEchoColor
    bool cTextColor_MouseDown(QWidget* sender, int x, int y);
    void chkCondenseLines_Action(QWidget* sender);
    void lHex_Open(QWidget* sender);
    bool lToolbarButtons_MouseDown(QWidget* sender, int x, int y);
    bool btnAdd_MouseDown(QWidget* sender, int x, int y);
    void btnAdd_MenuSelected(QWidget* sender, QAction* item);
    void btnDelete_Action(QWidget* sender);
    void btnCapturePath_Action(QWidget* sender);
    bool lTxMacros_MouseDown(QWidget* sender, int x, int y);
    void lTxMacros_Open(QWidget* sender);
    void lTerminals_Open(QWidget* sender);
    void btnManageMacros_Action(QWidget* sender);
    bool lTerminals_MouseDown(QWidget* sender, int x, int y);
    void btnDeleteTerm_Action(QWidget* sender);
    bool btnAddTerm_MouseDown(QWidget* sender, int x, int y);
    void btnAddTerm_MenuSelected(QWidget* sender, QAction* item);
    void lKeywords_CellBackgroundPaint(QWidget* sender, QPainter* g, int row, int column, const QRect& cell);
    void lKeywords_CellTextPaint(QWidget* sender, QPainter* g, int row, int column, const QRect& cell,
                                 OptionsCellStyle& style);
    void lHex_CellBackgroundPaint(QWidget* sender, QPainter* g, int row, int column, const QRect& cell);
    void lHex_CellTextPaint(QWidget* sender, QPainter* g, int row, int column, const QRect& cell,
                            OptionsCellStyle& style);
    void lToolbarButtons_CellTextPaint(QWidget* sender, QPainter* g, int row, int column, const QRect& cell,
                                       OptionsCellStyle& style);
    // Also lTerminals.
    void lTxMacros_CellBackgroundPaint(QWidget* sender, QPainter* g, int row, int column, const QRect& cell);
    bool lTxMacros_HeaderBackgroundPaint(QWidget* sender, QPainter* g, int column, const QRect& cell);

    std::unique_ptr<OptionsTerminal> m_ownTerm;  // the adapter of a real window
    OptionsTerminal* m_term = nullptr;
    DialogControls m_controls;
    QList<OptionsRules::PortRow> m_portRows;
    // The port list's row shown before an action row was chosen (-1: none); a cancelled
    // sub-dialog goes back to it.
    int m_portShown = -1;
    // The rows the font lists show for a stored family that is not installed: the font used
    // instead. Left there, the stored name is kept.
    int m_textFontStandIn = -1;
    int m_hexFontStandIn = -1;
    bool m_closed = false;
    bool m_capturePathOwed = false;  // its chooser is to come or open: a press again is that press
};
