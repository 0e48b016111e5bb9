// Precompiled header: the Qt headers nearly every file pulls in.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtNetwork>
#endif
