/*
 * Remembers coloured icons in one hash keyed by glyph address and recipe; a miss is made by
 * IconMaker and stored, and nothing here removes an entry again. The hash has no lock, so calls
 * must not overlap from several threads.
 */
#include "controls/IconSet.h"

#include "controls/IconMaker.h"

#include <QHash>

namespace IconSet {

namespace {

struct Recipe {
    const Picture* glyph;
    QRgb fill;
    int offset;
    bool square;
    bool operator==(const Recipe&) const = default;
};

// Must not cover a field that equality ignores, or equal recipes could hash apart.
size_t qHash(const Recipe& r, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(r.glyph), r.fill, r.offset, r.square);
}

struct Entry {
    PicturePtr glyph;  // keeps the key's address from being reused
    PicturePtr icon;
};

QHash<Recipe, Entry>& entries()
{
    static QHash<Recipe, Entry> set;
    return set;
}

}  // namespace

PicturePtr tinted(const PicturePtr& glyph, QRgb fill, int offset, bool square)
{
    if (!glyph)
        return nullptr;
    const Recipe key{glyph.get(), fill, offset, square};
    auto it = entries().constFind(key);
    if (it != entries().cend())
        return it->icon;
    PicturePtr icon = IconMaker::tinted(glyph, fill, offset, square);
    entries().insert(key, Entry{glyph, icon});
    return icon;
}

int size()
{
    return int(entries().size());
}

}  // namespace IconSet
