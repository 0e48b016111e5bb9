/*
 * Turns the dialog's control table into an array of DialogRow that callers read through a pointer
 * and a count. The table is expanded at compile time into kTableRows, where a tooltip or item list
 * may be a reference to another row instead of text. A static_assert proves that every reference
 * has a target, so the lookup at run time needs no failure path. The first call to either public
 * function builds a copy with the references replaced, and later calls share it.
 */
#include "dialogs/connoptions/ConnOptionsLayout.h"

#include <iterator>
#include <vector>

namespace {

namespace F = DialogFlag;

// The DialogRow of each table entry; a tooltip or item list naming another row ("@name")
// stands for that row's.
#define QM_TIP_OF(row) "@" #row
// The # operator makes the row name a string, so QM_ITEMS_OF(popFont) yields "@popFont". A leading
// '@' is thereby reserved: ordinary tooltip or item text must not begin with it, as it would be
// taken for a reference.
#define QM_ITEMS_OF(row) "@" #row
// The class, events and value columns are dropped here. What follows the kind is passed on
// unchanged, so those table columns must keep the order of the DialogRow fields after the index.
#define QM_ROW(Class, name, events, value, kind, ...) DialogRow{DialogKind::kind, #name, kDialogNoIndex, __VA_ARGS__},
// Takes the index from the table, so several rows may share one name and differ by index.
#define QM_ARRAY(Class, name, index, events, value, kind, ...) DialogRow{DialogKind::kind, #name, index, __VA_ARGS__},
#define QM_MEMBER QM_ARRAY
// The include expands inside the braces, so the table may hold nothing but macro entries, and the
// macros above must be defined before it. Being constexpr is what lets the references be checked
// during compilation.
constexpr DialogRow kTableRows[] = {
#include "dialogs/connoptions/ConnOptionsTable.h"
};
#undef QM_TIP_OF
#undef QM_ITEMS_OF
#undef QM_ROW
#undef QM_ARRAY
#undef QM_MEMBER

// A string comparison usable in constant expressions, which strcmp is not guaranteed to be. It
// stops at the first difference or at the end of a: for "ab" and "abc" it ends comparing the
// terminator with 'c' and returns false.
constexpr bool connoptSameName(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Returns the first row with the name, or null if there is none. For a control array that is the
// member listed first, whatever its index.
constexpr const DialogRow* connoptRowNamed(const char* name)
{
    for (const DialogRow& row : kTableRows)
        if (connoptSameName(row.name, name))
            return &row;
    return nullptr;
}

// Every "@name" in the table names a row of it.
constexpr bool connoptReferencesResolve()
{
    // Both texts of every row are examined, so neither may be a null pointer: reading its first
    // character would stop the compilation. An empty string passes as ordinary text.
    for (const DialogRow& row : kTableRows)
        for (const char* text : {row.tooltip, row.items})
            if (text[0] == '@' && !connoptRowNamed(text + 1))
                return false;
    return true;
}
// connoptReferenced depends on this check, as it dereferences the row it finds without testing for
// null.
static_assert(connoptReferencesResolve(), "a QM_TIP_OF or QM_ITEMS_OF names no row of the table");

// The member pointer chooses the field, so one function serves tooltips and item lists. Plain text
// comes back unchanged; "@popFont" with the items field gives the items of popFont. Only one step
// is followed, so the named row must hold the text itself and not another reference.
const char* connoptReferenced(const char* text, const char* DialogRow::*field)
{
    if (text[0] != '@')
        return text;
    return connoptRowNamed(text + 1)->*field;
}

const std::vector<DialogRow>& connoptRows()
{
    // Built once, on the first call, and C++ makes that initialisation thread-safe. The vector is
    // const afterwards, so pointers into it stay valid.
    static const std::vector<DialogRow> rows = [] {
        std::vector<DialogRow> out(std::begin(kTableRows), std::end(kTableRows));
        // The lookups read kTableRows and not the copy being changed, so the result does not
        // depend on the order of the rows.
        for (DialogRow& row : out) {
            row.tooltip = connoptReferenced(row.tooltip, &DialogRow::tooltip);
            row.items = connoptReferenced(row.items, &DialogRow::items);
        }
        return out;
    }();
    return rows;
}

}  // namespace

// Points at the first of controlDesignCount() consecutive rows. The static vector owns them, so
// callers must not free them.
const DialogRow* controlDesigns()
{
    return connoptRows().data();
}

// The length of the array from controlDesigns(). Each member of a control array counts as a row of
// its own, so this can exceed the number of distinct names.
int controlDesignCount()
{
    return int(connoptRows().size());
}
