// The dialog's frame: construction from the layout tables, the control registry and its
// accessors, the event-binding table, the Open, Activate and Close events, the page list,
// OK, Cancel and Help, Return and Escape, and the hosting of sub-windows.
#include "dialogs/connoptions/WinConnOptions.h"

#include "connection/TCPconfig.h"
#include "controls/BetterToolBarModule.h"
#include "controls/FieldKeys.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "controls/SmartColorWell.h"
#include "dialogs/connoptions/ConnOptionsLayout.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "dialogs/connoptions/WinTermOptions.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "platform/WindowPlacement.h"
#include "prefs/AppContext.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"
#include "ui/TabOrder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>
#include <variant>

struct WinConnOptions::Binding {
    enum Event { Action, Change, KeyDown, MouseDown, MenuSelected, ColorChange, DoubleClick, Open,
                 CellBackgroundPaint, CellTextPaint, HeaderBackgroundPaint };
    using Plain = void (WinConnOptions::*)(QWidget*);
    using Key = bool (WinConnOptions::*)(QWidget*, const QString&);
    using Mouse = bool (WinConnOptions::*)(QWidget*, int, int);
    using Menu = void (WinConnOptions::*)(QWidget*, QAction*);
    using Colour = void (WinConnOptions::*)(QWidget*, const QColor&);
    using Cell = void (WinConnOptions::*)(QWidget*, QPainter*, int, int, const QRect&);
    using Text = void (WinConnOptions::*)(QWidget*, QPainter*, int, int, const QRect&, OptionsCellStyle&);
    using Header = bool (WinConnOptions::*)(QWidget*, QPainter*, int, const QRect&);

    const char* control;  // every member of an array
    Event event;
    std::variant<Plain, Key, Mouse, Menu, Colour, Cell, Text, Header> handler;
};

// Which event of which control runs which handler. Handlers named after the first control
// they were written for serve every control listed with them.
const QList<WinConnOptions::Binding>& WinConnOptions::bindings()
{
    using B = Binding;
    using W = WinConnOptions;
    static const QList<B> table{
        {"lbPages", B::Change, &W::lbPages_Change},
        {"btnOK", B::Action, &W::btnOK_Action},
        {"btnCancel", B::Action, &W::btnCancel_Action},
        {"PopPort", B::Change, &W::PopPort_Change},
        {"PopBaudrate", B::Change, &W::PopBaudrate_Change},
        {"PopDataBits", B::Change, &W::PopDataBits_Change},
        {"PopParity", B::Change, &W::PopDataBits_Change},
        {"PopStopBits", B::Change, &W::PopDataBits_Change},
        {"chkFlowControl", B::Action, &W::chkFlowControl_Action},
        {"btnRescan", B::Action, &W::btnRescan_Action},
        {"BevelPortInfo", B::MenuSelected, &W::BevelPortInfo_MenuSelected},
        {"txtNoOfSpaces", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtCustomSequence", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtNumPadCustomSequence", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"btnAddKeyword", B::Action, &W::btnAddKeyword_Action},
        {"btnDeleteKeyword", B::Action, &W::btnDeleteKeyword_Action},
        {"lKeywords", B::MouseDown, &W::lKeywords_MouseDown},
        {"lKeywords", B::CellBackgroundPaint, &W::lKeywords_CellBackgroundPaint},
        {"lKeywords", B::DoubleClick, &W::lKeywords_DoubleClick},
        {"lKeywords", B::KeyDown, &W::lKeywords_KeyDown},
        {"lKeywords", B::Open, &W::lKeywords_Open},
        {"lKeywords", B::CellTextPaint, &W::lKeywords_CellTextPaint},
        {"txtRXBuffer", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"chkRXDataTimeStampWaitForEOL", B::Action, &W::chkRXDataTimeStampWaitForEOL_Action},
        {"txtRXDataTimeStampSeparator", B::KeyDown, &W::txtRXDataTimeStampSeparator_KeyDown},
        {"chkRXDataTimeStampWaitForTerminationString", B::Action,
         &W::chkRXDataTimeStampWaitForTerminationString_Action},
        {"txtRXDataTimeStampTerminationString", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtTXLineDelayChars", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtTXLineDelay", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtTXCharDelay", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtTXPacketSize", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtTXPacketDelay", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtRemoteEchoTimeout", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtTerminationString", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtRefreshInterval", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"txtAutoReconnectDelay", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"popFont", B::Change, &W::popFont_Change},
        {"popTextSize", B::Change, &W::popTextSize_Change},
        {"lSource", B::Open, &W::lSource_Open},
        {"cBackGroundColor", B::ColorChange, &W::cBackGroundColor_ColorChange},
        {"cBackGroundColor", B::MouseDown, &W::cBackGroundColor_MouseDown},
        {"cTextColor", B::ColorChange, &W::cTextColor_ColorChange},
        {"cTextColor", B::MouseDown, &W::cTextColor_MouseDown},
        {"chkCondenseLines", B::Action, &W::chkCondenseLines_Action},
        {"pSizeLineMode", B::Change, &W::pSizeLineMode_Change},
        {"cLocalEchoColor", B::MouseDown, &W::cBackGroundColor_MouseDown},
        {"popHexFont", B::Change, &W::popHexFont_Change},
        {"popHexSize", B::Change, &W::popHexSize_Change},
        {"lHex", B::CellBackgroundPaint, &W::lHex_CellBackgroundPaint},
        {"lHex", B::CellTextPaint, &W::lHex_CellTextPaint},
        {"lHex", B::Open, &W::lHex_Open},
        {"lToolbarButtons", B::CellTextPaint, &W::lToolbarButtons_CellTextPaint},
        {"lToolbarButtons", B::MouseDown, &W::lToolbarButtons_MouseDown},
        {"lToolbarButtons", B::KeyDown, &W::lKeywords_KeyDown},
        {"btnAdd", B::MouseDown, &W::btnAdd_MouseDown},
        {"btnAdd", B::MenuSelected, &W::btnAdd_MenuSelected},
        {"btnDelete", B::Action, &W::btnDelete_Action},
        {"txtCaptureTerminationString", B::KeyDown, &W::txtNoOfSpaces_KeyDown},
        {"btnCapturePath", B::Action, &W::btnCapturePath_Action},
        {"btnHelp", B::Action, &W::btnHelp_Action},
        {"chkEnableBackspace", B::Action, &W::chkEnableBackspace_Action},
        {"chkConvertNonPrint", B::Action, &W::chkEnableBackspace_Action},
        {"chkBell", B::Action, &W::chkEnableBackspace_Action},
        {"chkEOT", B::Action, &W::chkEnableBackspace_Action},
        {"chkFilterASCIIescapes", B::Action, &W::chkEnableBackspace_Action},
        {"chkLF", B::Action, &W::chkEnableBackspace_Action},
        {"chkFormatTABtext", B::Action, &W::chkEnableBackspace_Action},
        {"chkReplaceSpacesWithTAB", B::Action, &W::chkEnableBackspace_Action},
        {"txtFormatTABtextColumnWidth", B::KeyDown, &W::txtFormatTABtextColumnWidth_KeyDown},
        {"txtReplaceSpacesWithTABthreshold", B::KeyDown, &W::txtFormatTABtextColumnWidth_KeyDown},
        {"chkRemoveHighBit", B::Action, &W::chkEnableBackspace_Action},
        {"popTextEncoding", B::Change, &W::chkEnableBackspace_Action},
        {"chkCR", B::Action, &W::chkEnableBackspace_Action},
        {"chkUseRealCR", B::Action, &W::chkEnableBackspace_Action},
        {"chkFF", B::Action, &W::chkEnableBackspace_Action},
        {"chkEscClear", B::Action, &W::chkEnableBackspace_Action},
        {"chkEscEnd", B::Action, &W::chkEnableBackspace_Action},
        {"chkConvertESCD", B::Action, &W::chkEnableBackspace_Action},
        {"chkETX", B::Action, &W::chkEnableBackspace_Action},
        {"chkEscHome", B::Action, &W::chkEnableBackspace_Action},
        {"chkHandleANSIFormatting", B::Action, &W::chkEnableBackspace_Action},
        {"popAutoStartTxMacro", B::Change, &W::chkEnableBackspace_Action},
        {"popAutoPrefixTxMacro", B::Change, &W::chkEnableBackspace_Action},
        {"popAutoPostfixTxMacro", B::Change, &W::chkEnableBackspace_Action},
        {"lTxMacros", B::MouseDown, &W::lTxMacros_MouseDown},
        {"lTxMacros", B::CellBackgroundPaint, &W::lTxMacros_CellBackgroundPaint},
        {"lTxMacros", B::KeyDown, &W::lKeywords_KeyDown},
        {"lTxMacros", B::Open, &W::lTxMacros_Open},
        {"lTxMacros", B::HeaderBackgroundPaint, &W::lTxMacros_HeaderBackgroundPaint},
        {"btnManageMacros", B::Action, &W::btnManageMacros_Action},
        {"lTerminals", B::MouseDown, &W::lTerminals_MouseDown},
        {"lTerminals", B::CellBackgroundPaint, &W::lTxMacros_CellBackgroundPaint},
        {"lTerminals", B::KeyDown, &W::lKeywords_KeyDown},
        {"lTerminals", B::Open, &W::lTerminals_Open},
        {"lTerminals", B::HeaderBackgroundPaint, &W::lTxMacros_HeaderBackgroundPaint},
        {"btnDeleteTerm", B::Action, &W::btnDeleteTerm_Action},
        {"btnAddTerm", B::MouseDown, &W::btnAddTerm_MouseDown},
        {"btnAddTerm", B::MenuSelected, &W::btnAddTerm_MenuSelected},
    };
    return table;
}

namespace {

QString connoptKey(const QString& name, int index)
{
    return index == kNoIndex ? name : name + u'$' + QString::number(index);
}

QFont connoptSmallFont(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(qMax(6.0, base.pointSizeF() * 0.85));
    return f;
}

}  // namespace

// ---- construction ----

WinConnOptions::WinConnOptions(winTerm* terminal)
    : QDialog(terminal), m_ownTerm(std::make_unique<WinTermOptions>(terminal)), m_term(m_ownTerm.get())
{
    construct();
}

WinConnOptions::WinConnOptions(OptionsTerminal& terminal, QWidget* parent) : QDialog(parent), m_term(&terminal)
{
    construct();
}

// Destruction touches no terminal: the dialog may go with its window.
WinConnOptions::~WinConnOptions() = default;

void WinConnOptions::construct()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    setWindowTitle(OptionsRules::titleFor(kDialogTitle, m_term->WindowTitle()));
    CreateControls();
    Event_Open();
}

void WinConnOptions::Layout()
{
    setObjectName(QStringLiteral("WinConnOptions"));
    setWindowTitle(kDialogTitle);
    // A document window without title-bar buttons, of one size: OK and Cancel close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setFixedSize(kDialogWidth, kDialogHeight);
    setSizeGripEnabled(false);
}

void WinConnOptions::CreateControls()
{
    QHash<const QWidget*, QPoint> pageOrigin;  // page-relative top-left of each container
    const ControlDesign* rows = controlDesigns();
    for (int i = 0; i < controlDesignCount(); ++i) {
        const ControlDesign& row = rows[i];
        QWidget* w = createControl(row);
        const QString name = QString::fromLatin1(row.name);
        w->setObjectName(name);
        if (row.index != kNoIndex)
            w->setProperty("index", row.index);
        m_controls.insert(connoptKey(name, row.index), w);
        m_designs.insert(w, &row);

        // Parent and place: page rows are page-relative, whatever holds them.
        const QString parentName = QString::fromLatin1(row.parent);
        QWidget* parent = this;
        QPoint origin(0, 0);
        if (parentName.startsWith(QLatin1String("cvSettings$"))) {
            parent = control(QStringLiteral("cvSettings"), parentName.mid(11).toInt());
        } else if (!parentName.isEmpty()) {
            parent = control(parentName);
            origin = pageOrigin.value(parent);
        }
        if (!parent)
            throw std::logic_error("connection options layout: no parent " + parentName.toStdString());
        w->setParent(parent);
        const QPoint topLeft(row.left, row.top);
        w->setGeometry(QRect(topLeft - origin, QSize(row.width, row.height)));
        pageOrigin.insert(w, parentName.isEmpty() ? QPoint(0, 0) : topLeft);
        applyDesign(w, row);
    }
    setTabOrder();
    bindEvents();
}

QWidget* WinConnOptions::createControl(const ControlDesign& row)
{
    switch (row.kind) {
    case ControlKind::PageList: return new QListWidget;
    case ControlKind::PushButton: return new QPushButton;
    case ControlKind::Canvas: return new QWidget;
    case ControlKind::GroupBox: return new QGroupBox;
    case ControlKind::Label: return new QLabel;
    case ControlKind::CheckBox: return new QCheckBox;
    case ControlKind::RadioButton: return new QRadioButton;
    case ControlKind::PopupMenu: return new QComboBox;
    case ControlKind::NumberField: return new NumberField;
    case ControlKind::HexField: return new HexField;
    case ControlKind::TextField: return new OptionsField;
    case ControlKind::TextArea: return new QPlainTextEdit;
    case ControlKind::ListBox: return new OptionsList;
    case ControlKind::BevelButton: return new NewBevelButton;
    case ControlKind::ColorWell: return new SmartColorWell;
    }
    throw std::logic_error("connection options layout: unknown control kind");
}

void WinConnOptions::applyDesign(QWidget* w, const ControlDesign& row)
{
    namespace F = ControlFlag;
    const QString caption = QString::fromUtf8(row.caption);
    const QStringList items = QString::fromUtf8(row.items).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    w->setToolTip(controlTooltip(QString::fromLatin1(row.name), row.index));
    w->setEnabled(!(row.flags & F::Disabled));
    if (row.flags & F::SmallFont)
        w->setFont(connoptSmallFont(w->font()));
    if (row.flags & F::NoFocus)
        w->setFocusPolicy(Qt::NoFocus);

    switch (row.kind) {
    case ControlKind::PageList: {
        auto* list = static_cast<QListWidget*>(w);
        list->addItems(items);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setCurrentRow(-1);
        break;
    }
    case ControlKind::PushButton: {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(caption);
        b->setAutoDefault(false);
        b->setDefault(row.flags & F::DefaultButton);
        break;
    }
    case ControlKind::Canvas:
    case ControlKind::GroupBox:
    case ControlKind::Label:
        w->setFocusPolicy(Qt::NoFocus);
        if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(caption);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(caption);
            l->setTextFormat(Qt::PlainText);
            l->setAlignment((row.flags & F::AlignRight)    ? Qt::AlignRight | Qt::AlignVCenter
                            : (row.flags & F::AlignCenter) ? Qt::AlignCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
        }
        break;
    case ControlKind::CheckBox:
        static_cast<QCheckBox*>(w)->setText(caption);
        static_cast<QCheckBox*>(w)->setChecked(row.flags & F::Checked);
        break;
    case ControlKind::RadioButton:
        static_cast<QRadioButton*>(w)->setText(caption);
        static_cast<QRadioButton*>(w)->setChecked(row.flags & F::Checked);
        break;
    case ControlKind::PopupMenu: {
        auto* popup = static_cast<QComboBox*>(w);
        setRows(popup, items);
        popup->setCurrentIndex(row.value);
        break;
    }
    case ControlKind::NumberField: {
        auto* field = static_cast<NumberField*>(w);
        field->AllowDecimals = row.flags & F::Decimals;
        field->LimitRange = row.flags & F::LimitRange;
        field->MinVal = 0;
        field->MaxVal = row.max;
        break;
    }
    case ControlKind::HexField:
        static_cast<HexField*>(w)->LimitDigits = false;
        static_cast<HexField*>(w)->MaxDigits = 0;
        break;
    case ControlKind::TextField: {
        auto* field = static_cast<OptionsField*>(w);
        field->setReadOnly(row.flags & F::ReadOnly);
        field->setPlaceholderText(caption);
        break;
    }
    case ControlKind::TextArea: {
        auto* area = static_cast<QPlainTextEdit*>(w);
        area->setReadOnly(row.flags & F::ReadOnly);
        area->setTabChangesFocus(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        area->setWordWrapMode(QTextOption::WrapAnywhere);
        break;
    }
    case ControlKind::ListBox: {
        auto* list = static_cast<OptionsList*>(w);
        list->setColumnCount(qMax(1, row.value));
        const QStringList headings = caption.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        list->setHeaderLabels(headings);
        list->setHeaderHidden(headings.isEmpty());
        list->setColumnWidths(QString::fromLatin1(row.items));
        list->setSelectionMode((row.flags & F::MultiSelect) ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
        if (row.flags & F::Reorder) {
            list->setDragDropMode(QAbstractItemView::InternalMove);
            list->setDefaultDropAction(Qt::MoveAction);
            list->setDragEnabled(true);
        }
        break;
    }
    case ControlKind::BevelButton: {
        auto* b = static_cast<NewBevelButton*>(w);
        b->setCaption(caption);
        b->setCaptionAlignment(caption.isEmpty() ? 0 : 3);
        b->setButtonStyle(0);
        b->setMenuStyle(qMax(0, row.value));
        if (!(row.flags & F::NoFocus))
            b->setFocusPolicy(Qt::StrongFocus);
        break;
    }
    case ControlKind::ColorWell:
        w->setFocusPolicy(Qt::NoFocus);
        break;
    }
}

void WinConnOptions::setRows(QComboBox* popup, const QStringList& rows)
{
    // A rebuild leaves no row selected and raises no change; selecting a row afterwards does.
    const bool blocked = popup->blockSignals(true);
    popup->clear();
    for (const QString& text : rows) {
        if (text == QLatin1String("-"))
            popup->insertSeparator(popup->count());
        else
            popup->addItem(text);
    }
    popup->setCurrentIndex(-1);
    popup->blockSignals(blocked);
}

void WinConnOptions::setTabOrder()
{
    QList<QWidget*> controls;
    const ControlDesign* rows = controlDesigns();
    for (int i = 0; i < controlDesignCount(); ++i)
        controls << control(QString::fromLatin1(rows[i].name), rows[i].index);
    setTabOrderByPosition(this, controls, [this](QWidget* w) { return m_designs.value(w)->tab; });
}

void WinConnOptions::bindEvents()
{
    QList<std::pair<QWidget*, Binding::Plain>> opens;
    for (const Binding& b : bindings()) {
        const QString name = QString::fromLatin1(b.control);
        QList<QWidget*> targets;
        if (QWidget* w = control(name))
            targets << w;
        for (int i = 0; QWidget* w = control(name, i); ++i)
            targets << w;
        if (targets.isEmpty())
            throw std::logic_error("connection options bindings: no control " + name.toStdString());
        for (QWidget* w : targets) {
            switch (b.event) {
            case Binding::Action: {
                const auto h = std::get<Binding::Plain>(b.handler);
                auto run = [this, w, h] { (this->*h)(w); };
                if (auto* c = qobject_cast<QCheckBox*>(w))
                    connect(c, &QCheckBox::toggled, this, run);
                else if (auto* p = qobject_cast<QPushButton*>(w))
                    connect(p, &QPushButton::clicked, this, run);
                else if (auto* n = qobject_cast<NewBevelButton*>(w))
                    connect(n, &NewBevelButton::Action, this, run);
                break;
            }
            case Binding::Change: {
                const auto h = std::get<Binding::Plain>(b.handler);
                auto run = [this, w, h] { (this->*h)(w); };
                if (auto* c = qobject_cast<QComboBox*>(w))
                    connect(c, &QComboBox::currentIndexChanged, this, run);
                else if (auto* l = qobject_cast<QListWidget*>(w))
                    connect(l, &QListWidget::currentRowChanged, this, run);
                break;
            }
            case Binding::KeyDown: {
                const auto h = std::get<Binding::Key>(b.handler);
                auto run = [this, w, h](const QString& key) { return (this->*h)(w, key); };
                if (auto* f = qobject_cast<FilteredField*>(w))
                    f->KeyDown = run;
                else if (auto* o = qobject_cast<OptionsField*>(w))
                    o->KeyDown = run;
                else if (auto* l = qobject_cast<OptionsList*>(w))
                    l->KeyDown = run;
                break;
            }
            case Binding::MouseDown: {
                const auto h = std::get<Binding::Mouse>(b.handler);
                auto run = [this, w, h](int x, int y) { return (this->*h)(w, x, y); };
                if (auto* l = qobject_cast<OptionsList*>(w))
                    l->MouseDown = run;
                else if (auto* n = qobject_cast<NewBevelButton*>(w))
                    n->MouseDown = run;
                else if (auto* s = qobject_cast<SmartColorWell*>(w))
                    s->MouseDown = run;
                break;
            }
            case Binding::MenuSelected: {
                const auto h = std::get<Binding::Menu>(b.handler);
                connect(static_cast<NewBevelButton*>(w), &NewBevelButton::MenuSelected, this,
                        [this, w, h](QAction* item) { (this->*h)(w, item); });
                break;
            }
            case Binding::ColorChange: {
                const auto h = std::get<Binding::Colour>(b.handler);
                connect(static_cast<SmartColorWell*>(w), &SmartColorWell::ColorChange, this,
                        [this, w, h](const QColor& c) { (this->*h)(w, c); });
                break;
            }
            case Binding::DoubleClick: {
                const auto h = std::get<Binding::Plain>(b.handler);
                static_cast<OptionsList*>(w)->DoubleClick = [this, w, h] { (this->*h)(w); };
                break;
            }
            case Binding::Open:
                opens.append({w, std::get<Binding::Plain>(b.handler)});
                break;
            case Binding::CellBackgroundPaint: {
                const auto h = std::get<Binding::Cell>(b.handler);
                static_cast<OptionsList*>(w)->CellBackgroundPaint = [this, w, h](QPainter* g, int r, int c,
                                                                                const QRect& cell) {
                    (this->*h)(w, g, r, c, cell);
                };
                break;
            }
            case Binding::CellTextPaint: {
                const auto h = std::get<Binding::Text>(b.handler);
                static_cast<OptionsList*>(w)->CellTextPaint = [this, w, h](QPainter* g, int r, int c,
                                                                          const QRect& cell, OptionsCellStyle& s) {
                    (this->*h)(w, g, r, c, cell, s);
                };
                break;
            }
            case Binding::HeaderBackgroundPaint: {
                const auto h = std::get<Binding::Header>(b.handler);
                static_cast<OptionsList*>(w)->HeaderBackgroundPaint = [this, w, h](QPainter* g, int c,
                                                                                  const QRect& cell) {
                    return (this->*h)(w, g, c, cell);
                };
                break;
            }
            }
        }
    }
    // The controls' Open events come after all controls exist, before the window's.
    for (const auto& [w, h] : opens)
        (this->*h)(w);
}

// ---- the control registry ----

QWidget* WinConnOptions::control(const QString& name, int index) const
{
    return m_controls.value(connoptKey(name, index));
}

namespace {
template <class T>
T* connoptTyped(QWidget* w, const char* name)
{
    if (!w)
        return nullptr;
    if (T* t = qobject_cast<T*>(w))
        return t;
    throw std::logic_error(std::string("connection options: control ") + name + " is not of its accessor's class");
}
}  // namespace

#define QM_CONNOPT_ACCESSOR(name, Class)                                                                  \
    Class* WinConnOptions::name() const { return connoptTyped<Class>(control(QStringLiteral(#name)), #name); }
#define QM_CONNOPT_ARRAY_ACCESSOR(name, Class)                                                            \
    Class* WinConnOptions::name(int index) const                                                          \
    {                                                                                                     \
        return connoptTyped<Class>(control(QStringLiteral(#name), index), #name);                        \
    }
QM_CONNOPT_CONTROLS(QM_CONNOPT_ACCESSOR, QM_CONNOPT_ARRAY_ACCESSOR)
#undef QM_CONNOPT_ACCESSOR
#undef QM_CONNOPT_ARRAY_ACCESSOR

// ---- window events ----

void WinConnOptions::Event_Open()
{
    OptionsTerminal& t = mWinTerm();
    t.window().mWinConnOptions = this;
    InitializeCanvases();
    AppContext* app = AppContext::current();
    if (app && app->Pref_AutoRefreshSerialPorts)
        btnRescan()->click();
    TCPconfigStr = parseTCPconfig(t.connection().PortName) ? t.connection().PortName : QString();
    CustomPortName = t.connection().CustomPortName;
    GetSerialPorts();
    GetBaudRates();
    GetEncodings();
    if (t.window().KeepOnTop)
        Globals::TopMost(this, true);
    SetGUI();
}

void WinConnOptions::Event_Close()
{
    isClosing = true;
    OptionsTerminal& t = mWinTerm();
    WindowState& w = t.window();
    if (w.mWinConnOptions == this)
        w.mWinConnOptions = nullptr;
    w.LastPrefTab = CurrentCanvas;
    t.HideInvisibleCanvas();
    w.CurrentModalWindow = nullptr;
    BetterToolBarModule::ShowToolTips(w.ToolBarButtons, !w.ShowToolbarButtonLabels);
    w.ExpertMode = false;
}

void WinConnOptions::Event_Activate()
{
    if (QWidget* sub = CurrentModalWindow) {
        sub->show();
        sub->raise();
        sub->activateWindow();
        sub->setFocus();
    }
}

void WinConnOptions::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    // Closed by the desktop rather than by OK or Cancel: as Cancel.
    if (pickingColor()) {
        Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
        event->ignore();
        return;
    }
    m_closed = true;
    Event_Close();
    event->accept();
}

void WinConnOptions::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void WinConnOptions::keyPressEvent(QKeyEvent* event)
{
    // The number and hex fields press OK and Cancel themselves (their KeyDown).
    const bool fieldHandles = isClosing || qobject_cast<FilteredField*>(focusWidget()) != nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!fieldHandles && btnOK()->isEnabled())
            btnOK()->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (!fieldHandles && btnCancel()->isEnabled())
            btnCancel()->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void WinConnOptions::reject()
{
    if (btnCancel()->isEnabled())
        btnCancel()->click();
}

// ---- pages ----

void WinConnOptions::InitializeCanvases()
{
    const QPoint place = cvSettings(0)->pos();
    for (int i = 1; QWidget* page = cvSettings(i); ++i) {
        page->hide();
        page->move(place);
    }
    const int last = lbPages()->count() - 1;
    const int tab = mWinTerm().window().LastPrefTab;
    lbPages()->setCurrentRow(tab > last || tab < 0 ? 0 : tab);
}

void WinConnOptions::ActivateCanvas(int index)
{
    if (QWidget* shown = cvSettings(CurrentCanvas))
        shown->hide();
    CurrentCanvas = index;
    if (QWidget* page = cvSettings(index))
        page->show();
    update();
}

int WinConnOptions::GetPageIndex(const QString& name) const
{
    QStringList rows;
    for (int i = 0; i < lbPages()->count(); ++i)
        rows << lbPages()->item(i)->text();
    return OptionsRules::indexOfText(rows, name);
}

void WinConnOptions::lbPages_Change(QWidget*)
{
    const int index = lbPages()->currentRow();
    if (index >= 0 && cvSettings(index))
        ActivateCanvas(index);
}

// ---- OK, Cancel, Help ----

bool WinConnOptions::pickingColor() const
{
    return cBackGroundColor()->pickingColor() || cTextColor()->pickingColor();
}

void WinConnOptions::btnOK_Action(QWidget*)
{
    if (isClosing)
        return;
    if (pickingColor()) {
        Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
        return;
    }
    QPointer<WinConnOptions> self(this);
    GetGUI();
    if (self)
        close();
}

void WinConnOptions::btnCancel_Action(QWidget*)
{
    if (isClosing)
        return;
    if (pickingColor()) {
        Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
        return;
    }
    close();
}

void WinConnOptions::btnHelp_Action(QWidget*)
{
    const QString topic = OptionsRules::helpTopic(CurrentCanvas);
    if (topic.isEmpty())
        return;
    if (AppContext* app = AppContext::current())
        app->DoHelp(topic);
}

// ---- keys of the fields ----

bool WinConnOptions::txtNoOfSpaces_KeyDown(QWidget*, const QString& key)
{
    if (key == FieldKeys::kReturn || key == FieldKeys::kEnter)
        btnOK()->click();
    else if (key == FieldKeys::kEscape)
        btnCancel()->click();
    return false;
}

bool WinConnOptions::txtFormatTABtextColumnWidth_KeyDown(QWidget* sender, const QString& key)
{
    DisplayRefreshRequired = true;
    return txtNoOfSpaces_KeyDown(sender, key);
}

void WinConnOptions::chkEnableBackspace_Action(QWidget*)
{
    DisplayRefreshRequired = true;
}

// ---- sub-windows ----

int WinConnOptions::ShowLocalModalWindow(QWidget* window, bool modal)
{
    if (!window)
        return 0;
    const QRect frame = geometry();
    placeWindow(window, QPoint(frame.left() + (frame.width() - window->width()) / 2, frame.top() + 15));
    mWinTerm().window().CurrentModalWindow = window;
    CurrentModalWindow = window;
    auto* dialog = qobject_cast<QDialog*>(window);
    if (modal && dialog)
        return seams().prompter().runModal(*dialog);  // a nested loop: this dialog may be gone afterwards
    window->show();
    return 0;
}

void WinConnOptions::subDialogClosed()
{
    CurrentModalWindow = nullptr;
    if (!isClosing)
        mWinTerm().window().CurrentModalWindow = this;
}

void WinConnOptions::showWarning(const QString& message)
{
    if (AppContext* app = AppContext::current())
        app->ErrorMessage(OptionsRules::kWarningTitle, message, OptionsRules::kWarningExplanation, nullptr, false, 3);
}
