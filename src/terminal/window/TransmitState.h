// The transmit run state belongs to the transmit part; the window inherits it from there.
#pragma once

#include "terminal/transmit/TransmitState.h"
