// QM_PENDING marks a placeholder body: the least form of a window operation whose
// subsystem is not built yet, in a *_stub.cpp file of the owning folder. It is an ordinary
// definition, so a real body added beside it fails to link ("multiple definition"): the
// subsystem that builds the operation deletes its placeholder in the same change.
// The test build/placeholders lists those still present.
#pragma once

#define QM_PENDING
