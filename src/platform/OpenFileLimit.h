// The descriptors the process may hold open. A server that holds many connections at once
// raises its soft limit towards the hard one before it takes them (1024 is a desktop's usual
// soft limit; the hard one is mostly far higher).
//
//   const int room = raiseOpenFileLimit(16384);   // the soft limit now, at most 16384 asked
#pragma once

// Raises the soft limit to `wanted`, or as far as the hard limit allows; never lowers it.
// The soft limit afterwards.
int raiseOpenFileLimit(int wanted);
