/*
 * Keeps the one set of sub-dialogs the program uses: the getter makes it on first use, the setter
 * swaps it and hands the previous one to the caller.
 */
#include "dialogs/connoptions/OptionsSubDialogs.h"

namespace {
std::unique_ptr<OptionsSubDialogs>& installedSubDialogs()
{
    static std::unique_ptr<OptionsSubDialogs> dialogs;
    return dialogs;
}
}  // namespace

OptionsSubDialogs& optionsSubDialogs()
{
    std::unique_ptr<OptionsSubDialogs>& d = installedSubDialogs();
    // Also true after a null set was installed.
    if (!d)
        d = makeOptionsSubDialogs();
    return *d;
}

std::unique_ptr<OptionsSubDialogs> setOptionsSubDialogs(std::unique_ptr<OptionsSubDialogs> dialogs)
{
    std::unique_ptr<OptionsSubDialogs> old = std::move(installedSubDialogs());
    installedSubDialogs() = std::move(dialogs);
    return old;
}
