// RadioGroup lives in controls/.
#pragma once

#include "controls/RadioGroup.h"
