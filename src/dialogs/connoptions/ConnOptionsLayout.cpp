#include "dialogs/connoptions/ConnOptionsLayout.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace {

namespace F = DialogFlag;

// The DialogRow of each table entry; a tooltip or item list naming another row ("@name")
// stands for that row's.
#define QM_TIP_OF(row) "@" #row
#define QM_ITEMS_OF(row) "@" #row
#define QM_ROW(Class, name, events, value, kind, ...) DialogRow{DialogKind::kind, #name, kDialogNoIndex, __VA_ARGS__},
#define QM_ARRAY(Class, name, index, events, value, kind, ...) DialogRow{DialogKind::kind, #name, index, __VA_ARGS__},
#define QM_MEMBER QM_ARRAY
constexpr DialogRow kTableRows[] = {
#include "dialogs/connoptions/ConnOptionsTable.h"
};
#undef QM_TIP_OF
#undef QM_ITEMS_OF
#undef QM_ROW
#undef QM_ARRAY
#undef QM_MEMBER

const char* connoptReferenced(const char* text, const char* DialogRow::*field)
{
    if (text[0] != '@')
        return text;
    for (const DialogRow& row : kTableRows)
        if (std::strcmp(row.name, text + 1) == 0)
            return row.*field;
    return "";
}

const std::vector<DialogRow>& connoptRows()
{
    static const std::vector<DialogRow> rows = [] {
        std::vector<DialogRow> out(std::begin(kTableRows), std::end(kTableRows));
        for (DialogRow& row : out) {
            row.tooltip = connoptReferenced(row.tooltip, &DialogRow::tooltip);
            row.items = connoptReferenced(row.items, &DialogRow::items);
        }
        return out;
    }();
    return rows;
}

}  // namespace

const DialogRow* controlDesigns()
{
    return connoptRows().data();
}

int controlDesignCount()
{
    return int(connoptRows().size());
}
