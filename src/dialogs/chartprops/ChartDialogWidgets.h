// The radio button of a control array and the up-down arrows of the chart property dialogs
// live in controls/.
#pragma once

#include "controls/GroupRadioButton.h"
#include "controls/UpDownArrows.h"
