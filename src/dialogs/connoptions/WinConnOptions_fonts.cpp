// The Fonts page: the font and size lists with their custom sizes, the colour wells and the
// two live previews, and storing the page with the terminal's font update.
#include "dialogs/connoptions/WinConnOptions.h"

#include "controls/Appearance.h"
#include "controls/OptionsWidgets.h"
#include "controls/SmartColorWell.h"
#include "controls/TerminalFont.h"
#include "dialogs/connoptions/OptionsSubDialogs.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "formats/ReadableColour.h"
#include "formats/SettingBounds.h"
#include "prefs/AppPrefs.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/settings/TerminalSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringDecoder>

namespace {

// "System" and "SmallSystem" are the desktop's normal and small interface fonts; size 0 its
// normal size.
QFont connoptNamedFont(const QFont& current, const QString& name)
{
    // Starting from the current font keeps its size, weight and other attributes, and only the
    // family is replaced. An empty name counts as "System".
    QFont font = current;
    const QFont system = QApplication::font();
    if (name == QLatin1String("System") || name.isEmpty())
        font.setFamily(system.family());
    else if (name == QLatin1String("SmallSystem"))
        font.setFamily(system.family());
    else
        font.setFamily(name);
    return font;
}

QFont connoptSizedFont(QFont font, int size)
{
    // Qt accepts only point sizes above 0, so 0 or a negative size takes the application font's
    // own point size instead.
    font.setPointSize(size > 0 ? size : QApplication::font().pointSize());
    return font;
}

// Bytes as the desktop's single-byte code page shows them (Windows-1252; Latin-1 without it).
QString connoptAnsiText(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
}

}  // namespace

// ---- size lists ----

void WinConnOptions::GetFontSizes(QComboBox* popup)
{
    const TerminalSettings& v = mWinTerm().settings();
    // The three stored sizes and the three custom sizes all feed this list, so a custom size
    // entered for one pop-up is also offered by another once that one is rebuilt. Only the given
    // pop-up gets new rows here.
    FontSizes = OptionsRules::fontSizes({v.TextFontSize, v.InputFontSize, v.HexFontSize, CustomTextFontSize,
                                         CustomInputFontSize, CustomHexFontSize});
    QStringList rows;
    for (int size : FontSizes)
        rows << QString::number(size);
    rows << QStringLiteral("-") << OptionsRules::kOtherSize;
    setRows(popup, rows);
}

int WinConnOptions::selectedSize(QComboBox* popup) const
{
    // Without a selected row the result is 0, which connoptSizedFont turns into the desktop's
    // size.
    return popup->currentIndex() < 0 ? 0 : OptionsRules::rowNumber(popup->currentText());
}

namespace {
int connoptSizeRow(QComboBox* popup, int size)
{
    // The whole row text must match, so 9 finds "9" but not "19". A size without a row gives -1,
    // and setting that as the current index leaves the pop-up without a selection.
    return popup->findText(QString::number(size), Qt::MatchExactly);
}
}  // namespace

void WinConnOptions::customFontSize(QComboBox* popup, int storedSize, int& customSize)
{
    // The sub-dialog may run a nested event loop in which this dialog is destroyed. The guarded
    // pointer has to be tested before isClosing, because reading a member of a destroyed dialog is
    // undefined.
    QPointer<WinConnOptions> self(this);
    const int size = optionsSubDialogs().customFontSize(*this, storedSize);
    if (!self || isClosing)
        return;
    CustomFontSize = size;
    // A size below 1 counts as no choice. The pop-up then moves off "Other..." to the size the
    // terminal has stored, and customSize keeps its earlier value.
    if (CustomFontSize < 1) {
        popup->setCurrentIndex(connoptSizeRow(popup, storedSize));
        return;
    }
    // The custom size is written before the rows are rebuilt, since GetFontSizes reads it through
    // its member. In the other order a new size such as 37 could lack a row, and the selection
    // below would find -1.
    customSize = CustomFontSize;
    GetFontSizes(popup);
    popup->setCurrentIndex(connoptSizeRow(popup, customSize));
}

void WinConnOptions::otherFontSizeFlow(QComboBox* popup)
{
    // Selecting the custom size's row runs the pop-up's handler again, which updates the preview.
    if (isClosing)
        return;
    // The pop-up decides which stored size the sub-dialog starts from and which member receives
    // the answer. A pop-up that is neither the text nor the input list is taken for the hex list.
    const TerminalSettings& v = mWinTerm().settings();
    if (popup == popTextSize())
        customFontSize(popup, v.TextFontSize, CustomTextFontSize);
    else if (popup == pSizeLineMode())
        customFontSize(popup, v.InputFontSize, CustomInputFontSize);
    else
        customFontSize(popup, v.HexFontSize, CustomHexFontSize);
}

// "Other..." acts only when chosen (bindActionRows); moving onto it leaves the previews.

void WinConnOptions::popTextSize_Change(QWidget*)
{
    if (popTextSize()->currentText() == OptionsRules::kOtherSize)
        return;
    QPlainTextEdit* preview = lSource();
    // The preview's own font is the starting point, so the family set by popFont_Change survives a
    // change of size; that handler keeps the size in the same way.
    preview->setFont(connoptSizedFont(preview->font(), selectedSize(popTextSize())));
}

void WinConnOptions::popHexSize_Change(QWidget*)
{
    if (popHexSize()->currentText() == OptionsRules::kOtherSize)
        return;
    OptionsList* preview = lHex();
    preview->setFont(connoptSizedFont(preview->font(), selectedSize(popHexSize())));
}

// ---- fonts and the previews ----

void WinConnOptions::popFont_Change(QWidget*)
{
    QPlainTextEdit* preview = lSource();
    preview->setFont(connoptNamedFont(preview->font(), popFont()->currentText()));
}

void WinConnOptions::popHexFont_Change(QWidget*)
{
    OptionsList* preview = lHex();
    preview->setFont(connoptNamedFont(preview->font(), popHexFont()->currentText()));
}

void WinConnOptions::lSource_Open(QWidget* sender)
{
    auto* preview = static_cast<QPlainTextEdit*>(sender);
    QByteArray bytes;
    // The sample holds bytes 32 to 255, leaving out the control codes below 32. The counter is an
    // int because a char could not count up to 255 where it is signed.
    for (int b = 32; b <= 255; ++b)
        bytes.append(char(b));
    preview->setPlainText(connoptAnsiText(bytes));
    const TerminalSettings& v = mWinTerm().settings();
    // terminalFont gives the family really used for the stored name, so the preview also looks
    // right when that font is not installed. The inner call sets the family, the outer one the
    // size.
    preview->setFont(connoptSizedFont(connoptNamedFont(preview->font(), terminalFont(v.TextFont).family()), v.TextFontSize));
    Appearance::setTextColours(preview, v.TextFontColor, v.TextBackgroundColor);
}

void WinConnOptions::showTextColours()
{
    // As the terminal shows them: the default black on white in the desktop's colours when
    // it is dark. The wells keep the colours chosen.
    const QColor text = cTextColor()->ColorSelected, background = cBackGroundColor()->ColorSelected;
    const TextColours shown = shownTextColours(text, background, QApplication::palette(), Appearance::isDark());
    cTextColor()->setShownColor(shown.text);
    cBackGroundColor()->setShownColor(shown.background);
    // The preview is given the chosen pair, as in lSource_Open, while the wells above receive the
    // pair already adapted for display.
    Appearance::setTextColours(lSource(), text, background);
}

void WinConnOptions::cBackGroundColor_ColorChange(QWidget*, const QColor&)
{
    showTextColours();
}

void WinConnOptions::cTextColor_ColorChange(QWidget*, const QColor&)
{
    showTextColours();
}

bool WinConnOptions::cBackGroundColor_MouseDown(QWidget*, int, int)
{
    // The answer is true while the other well is picking a colour; cTextColor_MouseDown asks the
    // same question the other way round.
    return cTextColor()->pickingColor();
}

bool WinConnOptions::cTextColor_MouseDown(QWidget*, int, int)
{
    return cBackGroundColor()->pickingColor();
}

void WinConnOptions::chkCondenseLines_Action(QWidget*)
{
    QPlainTextEdit* preview = lSource();
    preview->setFont(connoptSizedFont(preview->font(), selectedSize(popTextSize())));
    const int stored = mWinTerm().settings().TextFontSize;
    // The line height is worked out from the size stored in the terminal, whereas the font set
    // above follows the row selected in the size list. An unchecked box gives 0.
    const int height = chkCondenseLines()->isChecked() ? SettingsRules::condensedLineHeight(stored) : 0;
    setTextLineHeight(preview->document(), height);
    preview->setProperty("lineHeight", height);
}

void WinConnOptions::lHex_Open(QWidget* sender)
{
    auto* list = static_cast<OptionsList*>(sender);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AppPrefs* app = AppPrefs::current();
    // Without application preferences, or with an empty character there, a full stop stands for
    // the bytes below 32.
    const QString nonPrint = app && !app->NonPrintChar.isEmpty() ? app->NonPrintChar : QStringLiteral(".");
    for (int r = 0; r < 16; ++r) {
        QStringList hex;
        QString chars;
        for (int j = 0; j < 16; ++j) {
            // Sixteen rows of sixteen bytes cover 0 to 255. Row 10 is labelled 00A0, and its sixth
            // byte is 10 * 16 + 5 = 165, shown as A5 and as the code page's character for it.
            const int b = r * 16 + j;
            hex << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            chars += b < 32 ? nonPrint : connoptAnsiText(QByteArray(1, char(b)));
        }
        list->insertRow(-1, {QStringLiteral("%1").arg(r * 16, 4, 16, QLatin1Char('0')).toUpper(),
                             hex.join(QLatin1Char(' ')), chars});
    }
}

void WinConnOptions::lHex_CellBackgroundPaint(QWidget* sender, QPainter* g, int row, int column, const QRect& cell)
{
    const bool dark = Appearance::isDark(sender);
    // Rows 0, 2, 4 and so on are shaded. The fill comes before the column line, which it would
    // otherwise paint over; the last column has no line at its right edge.
    if (row >= 0 && row % 2 == 0)
        g->fillRect(cell, dark ? QColor(0x25, 0x25, 0x25) : QColor(0xED, 0xF3, 0xFE));
    if (column < static_cast<OptionsList*>(sender)->columnCount() - 1) {
        g->setPen(dark ? QColor(0x44, 0x44, 0x44) : QColor(0xD9, 0xD9, 0xD9));
        g->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    }
}

void WinConnOptions::lHex_CellTextPaint(QWidget*, QPainter*, int, int, const QRect&, OptionsCellStyle& style)
{
    style.textOffset = 5;
}

// ---- transfer ----

namespace {

// A family that is not installed shows as the font used in its place (its row is the stand-in).
void connoptSelectFont(QComboBox* popup, const QString& family, int& standIn)
{
    QStringList names;
    for (int i = 0; i < popup->count(); ++i)
        names << popup->itemText(i);
    const bool installed = fontFamilyInstalled(family);
    // For a missing family the search is for its substitute. If that stands at row 7, standIn
    // becomes 7 and the row is selected; as long as row 7 is still selected on OK,
    // connoptStoreFont keeps the stored name. For an installed family standIn is -1.
    const int row = OptionsRules::lastIndexOfText(names, installed ? family : terminalFont(family).family());
    standIn = installed ? -1 : row;
    if (row >= 0)
        popup->setCurrentIndex(row);
}

// A font left at the stand-in of one that is not installed: the stored name stays.
void connoptStoreFont(const QComboBox* popup, int standIn, QString& setting)
{
    // With standIn at -1 every selected row is stored, since a valid index cannot equal it. A list
    // without a selection leaves the setting as it was.
    if (popup->currentIndex() >= 0 && popup->currentIndex() != standIn)
        setting = popup->currentText();
}

}  // namespace

void WinConnOptions::setTextFont()
{
    // The rows must be filled first, because the selection is found by searching them.
    setRows(popFont(), OptionsRules::fontNames(QFontDatabase::families()));
    connoptSelectFont(popFont(), mWinTerm().settings().TextFont, m_textFontStandIn);
}

bool WinConnOptions::getTextFont(TerminalSettings& v)
{
    connoptStoreFont(popFont(), m_textFontStandIn, v.TextFont);
    // Storing a font opens no sub-window, so the dialog cannot go away meanwhile and the result is
    // always true.
    return true;
}

void WinConnOptions::setHexFont()
{
    setRows(popHexFont(), OptionsRules::fontNames(QFontDatabase::families()));
    connoptSelectFont(popHexFont(), mWinTerm().settings().HexFont, m_hexFontStandIn);
}

bool WinConnOptions::getHexFont(TerminalSettings& v)
{
    connoptStoreFont(popHexFont(), m_hexFontStandIn, v.HexFont);
    return true;
}

void WinConnOptions::setSize(QComboBox* popup, int size)
{
    GetFontSizes(popup);
    popup->setCurrentIndex(connoptSizeRow(popup, size));
}

void WinConnOptions::storeSize(QComboBox* popup, int& setting, const char* key) const
{
    // With no selection, or with "Other..." still selected, the copy keeps the size it took from
    // the terminal. Otherwise the size passes through the bounds registered under key before it is
    // stored.
    if (popup->currentIndex() >= 0 && popup->currentText() != OptionsRules::kOtherSize)
        setting = SettingBounds::stored(QLatin1StringView(key), selectedSize(popup));
}

void WinConnOptions::setTextSize() { setSize(popTextSize(), mWinTerm().settings().TextFontSize); }
void WinConnOptions::setInputSize() { setSize(pSizeLineMode(), mWinTerm().settings().InputFontSize); }
void WinConnOptions::setHexSize() { setSize(popHexSize(), mWinTerm().settings().HexFontSize); }

bool WinConnOptions::getTextSize(TerminalSettings& v)
{
    // The key has to name the same setting as the field passed with it, or the size would be held
    // to another setting's bounds.
    storeSize(popTextSize(), v.TextFontSize, "TextFontSize");
    return true;
}

bool WinConnOptions::getInputSize(TerminalSettings& v)
{
    storeSize(pSizeLineMode(), v.InputFontSize, "InputFontSize");
    return true;
}

bool WinConnOptions::getHexSize(TerminalSettings& v)
{
    storeSize(popHexSize(), v.HexFontSize, "HexFontSize");
    return true;
}
