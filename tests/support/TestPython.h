// testPython(): the python3 interpreter the tests start their peers and clients with, found
// once per test process. A version manager's shim in front of "python3" on PATH can take
// seconds to start on a busy machine; the interpreter behind it starts at once.
//
//   process.start(testPython(), {QStringLiteral("-u"), QStringLiteral("-c"), script});
#pragma once

#include <QString>

QString testPython();
