// KeywordFormatSet: one keyword-highlighting rule of a terminal window (the keyword and the
// style the plain view gives it) and its one-line text form, the value of a "KeywordFormat"
// settings line: TAB-separated "Text=", "Color=", "Bold=", "Italic=", "Underline=",
// "FormatLine=" and "CaseSensitive=" fields. Rules are shared by reference (the window's
// list, the options dialog and the keyword dialog edit the same objects).
//
//   auto rule = std::make_shared<KeywordFormatSet>(line);   // may throw std::invalid_argument
//   QString line = rule->ToString();
#pragma once

#include <QColor>
#include <QString>
#include <memory>

class KeywordFormatSet {
public:
    QString Text;
    QColor TextColor = QColor(0, 0, 0);
    bool Bold = false;
    bool Underline = false;
    bool Italic = false;
    bool FormatLine = false;
    bool CaseSensitive = false;

    QString ToString() const;
    // Sets the fields the text names and leaves the rest. An unreadable colour throws
    // std::invalid_argument; the fields read before it keep their new values.
    void FromString(const QString& text);

    explicit KeywordFormatSet(const QString& text = QString());

    // Colour text of a rule: "&h" and hex digits, or "&c" and a colour literal (RRGGBB,
    // optionally followed by AA transparency). Anything else throws std::invalid_argument.
    static QColor readColour(const QString& value);
};

using KeywordFormatRef = std::shared_ptr<KeywordFormatSet>;
