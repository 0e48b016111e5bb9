// The connection options dialog's 218 named controls, in creation order, each with the class
// its accessor returns: X(name, Class) for a single control, A(name, Class) for a control
// array (its members are told apart by an index). WinConnOptions declares one accessor per
// entry from this list, and a test checks through it that every control exists with its
// class. The layout of each control is in ConnOptionsLayout.cpp.
#pragma once

// Declarations are enough here because the list uses these classes only as pointer types in
// accessors; code that calls a control's members has to include its header. A class newly used in
// the list below must be declared here as well, or files that include only this header may not
// compile.
class HexField;
class NewBevelButton;
class NumberField;
class OptionsList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
// The radio buttons appear in the list only as arrays (radioDTR, radioRTS, radioMode), so one is
// reached through its index and not through a name of its own.
class QRadioButton;
// Used for entries that need no more than the base class, such as cvRadioDTR and the cvSettings
// array.
class QWidget;
class SmartColorWell;

// The user supplies X and A, and each entry expands to whatever they produce: with an accessor
// macro, X(btnOK, QPushButton) can become a btnOK() returning QPushButton*, while A(radioDTR,
// QRadioButton) needs an accessor that takes an index. Names must be unique and spelled as in the
// layout. Entries follow creation order, not strictly the pages: btnHelp stands between File
// Capture and Data Handling. Each line but the last needs its backslash, and notes inside must use
// the block form, since a line comment would swallow all the entries after it.
#define QM_CONNOPT_CONTROLS(X, A)                                                                  \
    /* the dialog */                                                                               \
    X(lbPages, QListWidget) X(btnOK, QPushButton) X(btnCancel, QPushButton) A(cvSettings, QWidget) \
    /* Serial Port */                                                                              \
    X(GroupSerialOptions, QGroupBox) X(LabPort, QLabel) X(PopPort, QComboBox)                      \
    X(LabBaudrate, QLabel) X(PopBaudrate, QComboBox) X(LabDataBits, QLabel)                        \
    X(PopDataBits, QComboBox) X(LabParity, QLabel) X(PopParity, QComboBox) X(LabStopBits, QLabel)   \
    X(PopStopBits, QComboBox) X(LabFlowControl, QLabel) A(chkFlowControl, QCheckBox)               \
    X(btnRescan, QPushButton) X(LabDefaultStates, QLabel) X(cvRadioDTR, QWidget)                   \
    A(radioDTR, QRadioButton) X(cvRadioRTS, QWidget) A(radioRTS, QRadioButton)                     \
    X(chkUseSoftwareSupportedFlowControl, QCheckBox) X(chkBlockKeystrokesWhileFlowHalted, QCheckBox) \
    X(BevelPortInfo, NewBevelButton)                                                               \
    /* Terminal */                                                                                 \
    X(GroupTerminalOptions, QGroupBox) X(labEnterKeyEmulation, QLabel) X(labMode, QLabel)          \
    X(cvRadioEnterKeyEmulation1, QWidget) A(radioMode, QRadioButton) X(chkEcho, QCheckBox)         \
    X(chkReplaceTAB, QCheckBox) X(LabNoOfSpaces, QLabel) X(txtNoOfSpaces, NumberField)             \
    X(popEnterKeyEmulation, QComboBox) X(txtCustomSequence, HexField) X(labCustomSequence, QLabel) \
    X(chkEmulateSpecialKeys, QCheckBox) X(chkSaveTXHistory, QCheckBox)                             \
    X(labNumPadEnterKeyEmulation, QLabel) X(labNumPadCustomSequence, QLabel)                       \
    X(txtNumPadCustomSequence, HexField) X(popNumPadEnterKeyEmulation, QComboBox)                  \
    X(grKeywordFormatting, QGroupBox) X(btnAddKeyword, NewBevelButton)                             \
    X(btnDeleteKeyword, NewBevelButton) X(lKeywords, OptionsList) X(chkUseKeywordFormatting, QCheckBox) \
    X(labMacros, QLabel)                                                                           \
    /* Receive */                                                                                  \
    X(GroupReceiveOptions, QGroupBox) X(chkLoopbackRXData, QCheckBox)                              \
    X(chkIgnoreFramingErrors, QCheckBox) X(labRXBuffer, QLabel) X(txtRXBuffer, NumberField)        \
    X(labTimeStampFormat1, QLabel) X(popRXDataTimeStampFormat, QComboBox)                          \
    X(chkRXDataTimeStamp, QCheckBox) X(chkRXDataTimeStampWaitForEOL, QCheckBox)                    \
    X(chkIgnoreBreakCondition, QCheckBox) X(chkDirectRXtoTextDisplay, QCheckBox)                   \
    X(chkPlayRXsound, QCheckBox) X(txtRXDataTimeStampSeparator, QLineEdit)                         \
    X(labRXDataTimeStampSeparator, QLabel) X(chkRXDataTimeStampRetainTerminationString, QCheckBox) \
    X(LabRXDataTimeStampTerminationString, QLabel)                                                 \
    X(chkRXDataTimeStampWaitForTerminationString, QCheckBox)                                       \
    X(txtRXDataTimeStampTerminationString, HexField) X(chkForwardTimestamps, QCheckBox)            \
    /* Transmit */                                                                                 \
    X(GroupTransmitOptions, QGroupBox) X(txtTXLineDelayChars, HexField)                            \
    X(LabTXLineDelayChars, QLabel) X(labTXLineDelay, QLabel) X(txtTXLineDelay, NumberField)        \
    X(chkTXLineDelayEnabled, QCheckBox) X(txtTXCharDelay, NumberField) X(labTXCharDelay, QLabel)   \
    X(txtTXPacketSize, NumberField) X(labTXPacketSize, QLabel) X(chkTXPacketDelayEnabled, QCheckBox) \
    X(txtTXPacketDelay, NumberField) X(labTXPacketDelay, QLabel) X(chkWaitForRemoteEcho, QCheckBox) \
    X(labRemoteEchoTimeout, QLabel) X(txtRemoteEchoTimeout, NumberField)                           \
    X(chkTXCharDelayEnabled, QCheckBox) X(GroupSendString, QGroupBox)                              \
    X(chkTerminateSendString, QCheckBox) X(LabTerminationString, QLabel)                           \
    X(txtTerminationString, HexField) X(chkTXLineDelayMatchAll, QCheckBox) X(GroupSendText, QGroupBox) \
    X(chkSendTextSoundEnable, QCheckBox)                                                           \
    /* Miscellaneous */                                                                            \
    X(GroupMisc, QGroupBox) X(labRefreshInterval, QLabel) X(txtRefreshInterval, NumberField)       \
    X(chkAutoReconnect, QCheckBox) X(txtAutoReconnectDelay, NumberField)                           \
    X(labRefreshInterval1, QLabel) X(chkUnpauseOnSend, QCheckBox) X(chkKeepOnTop, QCheckBox)       \
    X(chkUseConnErrorNotifications, QCheckBox) X(chkPreventWindowClosure, QCheckBox)               \
    X(chkSkipPortCheck, QCheckBox) X(chkAutoDisconnect, QCheckBox) X(chkAutoConnect, QCheckBox)    \
    X(chkErrorsLogToWindow, QCheckBox) X(chkErrorsLogToCaptureFile, QCheckBox)                     \
    X(grpStatusBar, QGroupBox) X(chkResetStatsWhenPortOpens, QCheckBox)                            \
    X(chkShowRxTxByteCounts, QCheckBox) X(chkShowConnectionTimer, QCheckBox)                       \
    X(chkShowCaptureFile, QCheckBox)                                                               \
    /* Fonts */                                                                                    \
    X(gTextViewerSettings, QGroupBox) X(StaticText4, QLabel) X(StaticText5, QLabel)                \
    X(StaticText1, QLabel) X(popFont, QComboBox) X(labFontSizeTerminal, QLabel)                    \
    X(popTextSize, QComboBox) X(lSource, QPlainTextEdit) X(cBackGroundColor, SmartColorWell)       \
    X(cTextColor, SmartColorWell) X(chkCondenseLines, QCheckBox) X(pSizeLineMode, QComboBox)       \
    X(labFontSizeInputFields, QLabel) X(chkColorizeLocalEcho, QCheckBox)                           \
    X(cLocalEchoColor, SmartColorWell) X(gHexViewerSettings, QGroupBox) X(StaticText2, QLabel)     \
    X(popHexFont, QComboBox) X(StaticText6, QLabel) X(popHexSize, QComboBox) X(lHex, OptionsList)  \
    /* Toolbar */                                                                                  \
    X(groupToolbar, QGroupBox) X(lToolbarButtons, OptionsList) X(btnAdd, NewBevelButton)           \
    X(btnDelete, NewBevelButton) X(labToolbarButtons, QLabel) X(chkShowToolbar, QCheckBox)         \
    X(chkShowToolbarButtonLabels, QCheckBox)                                                       \
    /* File Capture */                                                                             \
    X(GroupCaptureText, QGroupBox) X(chkCaptureLocalEcho, QCheckBox)                               \
    X(chkCaptureFileStaysOpen, QCheckBox) X(chkCaptureTimeStamp, QCheckBox)                        \
    X(chkCaptureWaitForTerminationStringString, QCheckBox) X(LabCaptureTerminationString, QLabel)  \
    X(txtCaptureTerminationString, HexField) X(labCaptureFormat, QLabel)                           \
    X(popCaptureFormat, QComboBox) X(popTimeStampFormat, QComboBox) X(labTimeStampFormat, QLabel)  \
    X(chkCaptureAutostart, QCheckBox) X(btnCapturePath, NewBevelButton) X(txtCapturePath, QLineEdit) \
    X(labCapturePath, QLabel) X(txtCaptureFilename, QLineEdit) X(labCaptureFilename, QLabel)       \
    X(chkCaptureFormatHexData, QCheckBox) X(chkRetainTerminationString, QCheckBox)                 \
    X(chkCaptureLabelRXTX, QCheckBox) X(chkCaptureAppend, QCheckBox) X(chkAskForFilename, QCheckBox) \
    /* the dialog */                                                                               \
    X(btnHelp, QPushButton)                                                                        \
    /* Data Handling */                                                                            \
    X(GroupSpecialHandling, QGroupBox) X(chkEnableBackspace, QCheckBox)                            \
    X(chkConvertNonPrint, QCheckBox) X(chkBell, QCheckBox) X(chkEOT, QCheckBox)                    \
    X(chkFilterASCIIescapes, QCheckBox) X(chkLF, QCheckBox) X(chkFormatTABtext, QCheckBox)         \
    X(chkReplaceSpacesWithTAB, QCheckBox) X(txtFormatTABtextColumnWidth, NumberField)              \
    X(LabColumnWidth, QLabel) X(txtReplaceSpacesWithTABthreshold, NumberField)                     \
    X(LabMinSpaces, QLabel) X(chkRemoveHighBit, QCheckBox) X(labTextEncoding, QLabel)              \
    X(popTextEncoding, QComboBox) X(chkCR, QCheckBox) X(chkUseRealCR, QCheckBox)                   \
    X(labClearDisplay, QLabel) X(chkFF, QCheckBox) X(chkEscClear, QCheckBox)                       \
    X(labClearDisplay1, QLabel) X(chkEscEnd, QCheckBox) X(chkConvertESCD, QCheckBox)               \
    X(chkETX, QCheckBox) X(labHomeDisplay, QLabel) X(chkEscHome, QCheckBox)                        \
    X(chkHandleANSIFormatting, QCheckBox)                                                          \
    /* Macros */                                                                                   \
    X(GroupTXMacros, QGroupBox) X(popAutoStartTxMacro, QComboBox) X(labAutoStartTxMacro, QLabel)   \
    X(labAutoPrefixTxMacro, QLabel) X(popAutoPrefixTxMacro, QComboBox)                             \
    X(popAutoPostfixTxMacro, QComboBox) X(labAutoPostfixTxMacro, QLabel) X(lTxMacros, OptionsList) \
    X(labTxMacros, QLabel) X(btnManageMacros, NewBevelButton)                                      \
    /* Forwarding */                                                                               \
    X(grpForwarding, QGroupBox) X(labMode1, QLabel) X(lTerminals, OptionsList)                     \
    X(btnDeleteTerm, NewBevelButton) X(btnAddTerm, NewBevelButton) X(chkOpenForwardPorts, QCheckBox) \
    X(labSource, QLabel) X(labDestination, QLabel) X(labDirection, QLabel)                         \
    /* Advanced */                                                                                 \
    X(grpAdvanced, QGroupBox) X(chkCaptureStartTriggerEnable, QCheckBox)                           \
    X(labCaptureStartTrigger, QLabel) X(txtCaptureStartTrigger, QLineEdit)                         \
    X(chkCaptureStopTriggerEnable, QCheckBox) X(labCaptureStopTrigger, QLabel)                     \
    X(txtCaptureStopTrigger, QLineEdit)
