/*
 * Holds no request: active() is constantly false, so the destructor never reaches stop().
 */
#include "system/caffeineDrip.h"

caffeineDrip::~caffeineDrip()
{
    if (active())
        stop();
}

void caffeineDrip::start()
{
    if (active())
        return;
}

void caffeineDrip::stop()
{
    if (!active())
        return;
}

bool caffeineDrip::active() const
{
    return false;
}
