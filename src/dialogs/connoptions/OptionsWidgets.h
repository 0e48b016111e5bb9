// The list and field of the connection options dialog live in controls/.
#pragma once

#include "controls/OptionsWidgets.h"
