#pragma once

struct SpecialCharOptions;
class winTerm;

// The special-character options a window's settings ask for.
SpecialCharOptions windowFilterOptions(const winTerm& w);
