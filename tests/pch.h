// The precompiled header of the tests: the library's, plus QtTest.
#pragma once

#include "../src/pch/core.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
