// ConnOptionsTable: the connection options dialog, one entry per control in creation order (a
// page, group box or canvas before what it holds). An entry is all there is to a control: its
// accessor's class and name, the events it binds to the dialog's handlers, the rule that moves
// its value between the terminal's settings and the control, and its DialogRow (kind, parent,
// rectangle, tab, caption, flags, tooltip, then items, value, limits, accessible name as
// DialogRow has them). The handlers and the dialog's own rule functions are in the file of
// their page: WinConnOptions_ports.cpp (Serial Port), _fonts.cpp (Fonts), _lists.cpp (the
// keyword, macro, forwarding and toolbar lists), _transfer.cpp (the rules and the rest) and
// WinConnOptions.cpp (the dialog's frame).
//
//   QM_ROW(Class, name, events, value, kind, parent, left, top, width, height, tab, ...)
//   QM_ARRAY(Class, name, index, events, value, kind, ...)   the first member of a control array
//   QM_MEMBER(Class, name, index, events, value, kind, ...)  a further member
//
// events: QM_NO_EVENTS, or QM_ON(event, handler) once per DialogEvent (an array's events bind
// every member). value: QM_NO_VALUE, or one of the rules (WinConnOptions_transfer.cpp):
//   QM_CHECKED(field)           a check box
//   QM_RADIO_ON(field)          radio buttons: member 0 stands for true
//   QM_RADIO_INDEX(field)       radio buttons: the member's index
//   QM_ROW_INDEX(field)         a pop-up's row (no row selected leaves the setting)
//   QM_ROW_TEXT(field, conv)    a pop-up's row text through a SettingConverters converter
//   QM_WHOLE(field)             a whole number, held to the field's SettingBounds row
//   QM_MILLISECONDS(field)      microseconds shown and typed as milliseconds
//   QM_HEX(field), QM_BYTES(field), QM_TEXT(field)   hex pairs, text as bytes, text
//   QM_COLOUR(field)            a colour well
//   QM_MACRO_CHOICE(field)      a macro pop-up (the macro list's rule fills its rows)
//   QM_BY(set, get)             the dialog's own pair of functions (get returns false when the
//                               dialog went meanwhile: a warning runs a nested event loop)
//   QM_FILLED_BY(set)           filled by the dialog's function; nothing to store
// A tooltip or item list given as QM_TIP_OF(row) or QM_ITEMS_OF(row) is that row's (a label
// shows the text of its field). Flags are F:: (DialogFlag).
//
// Its users define the three entry macros and include this file where the entries are to
// expand; on its own it expands to nothing.
#if !defined(QM_ROW)
#define QM_ROW(...)
// The test above looks at QM_ROW alone, so whoever defines that one must define QM_ARRAY and
// QM_MEMBER too; these empty forms do not fill in for a missing one. They are variadic because
// entries differ in length: radioDTR 0 ends at its caption "DTR On", while lHex goes on through
// tooltip, widths and limits to its accessible name. Since the arguments are dropped without being
// expanded, QM_ON, QM_CHECKED, QM_TIP_OF and the other inner macros need no definition here. A
// user's own definitions must cope with the same varying length.
#define QM_ARRAY(...)
// An array's members are told apart by the index argument, not by their place in the table:
// radioMode opens with QM_ARRAY at index 1 and adds index 0 here, and the cvSettings pages come as
// 0, 1, 3, 5, 10, 8 and so on. A definition that counts entries to find the index would mix them
// up. The marker set next records that the empty macros came from this block, so the end of the
// table undefines only these. A user's own three stay defined after the include, and must be
// undefined before the table is expanded with different ones.
#define QM_MEMBER(...)
#define QM_CONNOPT_TABLE_ALONE
#endif

// clang-format off
// ---- the dialog and page 0, "Serial Port" ----
QM_ROW(QListWidget, lbPages, QM_ON(Change, lbPages_Change), QM_NO_VALUE,
       PageList, "", 20, 14, 132, 506, 0, "", 0, "",
       "Serial Port|Terminal|Data Handling|Receive|File Capture|Transmit|Forwarding|Macros|Fonts|Toolbar|Miscellaneous",
       -1, 0, 0, "Pages")
QM_ROW(QPushButton, btnOK, QM_ON(Action, btnOK_Action), QM_NO_VALUE,
       PushButton, "", 410, 500, 80, 20, 1, "OK", F::DefaultButton)
QM_ROW(QPushButton, btnCancel, QM_ON(Action, btnCancel_Action), QM_NO_VALUE,
       PushButton, "", 318, 500, 80, 20, 2, "Cancel", F::CancelButton)
QM_ARRAY(QWidget, cvSettings, 0, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 159, 9, 336, 484, 3)
QM_ROW(QGroupBox, GroupSerialOptions, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$0", 5, 5, 326, 472, 0, "Serial Port Options")
QM_ROW(QLabel, LabPort, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSerialOptions", 15, 27, 75, 20, 0, "Port:", 0, QM_TIP_OF(PopPort))
QM_ROW(QComboBox, PopPort, QM_ON(Change, PopPort_Change), QM_BY(setPort, getPort),
       PopupMenu, "GroupSerialOptions", 120, 30, 165, 20, 1, "", 0,
       "Port\n\nThe name of the serial port to be used for the connection.")
QM_ROW(QLabel, LabBaudrate, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSerialOptions", 15, 57, 75, 20, 2, "Baudrate:", 0, QM_TIP_OF(PopBaudrate))
QM_ROW(QComboBox, PopBaudrate, QM_ON(Change, PopBaudrate_Change), QM_BY(setBaudRate, getBaudRate),
       PopupMenu, "GroupSerialOptions", 120, 57, 155, 20, 3, "", 0,
       "Baudrate\n\nConnection Baudrate.")
QM_ROW(QLabel, LabDataBits, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSerialOptions", 15, 87, 75, 20, 4, "Data Bits:", 0, QM_TIP_OF(PopDataBits))
QM_ROW(QComboBox, PopDataBits, QM_ON(Change, PopDataBits_Change), QM_ROW_INDEX(DataBits),
       PopupMenu, "GroupSerialOptions", 120, 87, 155, 20, 5, "", 0,
       "Data Bits\n\nNumber of data bits per transmitted character.",
       "5|6|7|8", 3)
QM_ROW(QLabel, LabParity, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSerialOptions", 15, 117, 75, 20, 6, "Parity:", 0, QM_TIP_OF(PopParity))
QM_ROW(QComboBox, PopParity, QM_ON(Change, PopDataBits_Change), QM_ROW_TEXT(Parity, ParityLong),
       PopupMenu, "GroupSerialOptions", 120, 117, 155, 20, 7, "", 0,
       "Parity\n\nParity type to be used.",
       "None|Odd|Even|Space|Mark", 0)
QM_ROW(QLabel, LabStopBits, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSerialOptions", 15, 147, 75, 20, 8, "Stop Bits:", 0, QM_TIP_OF(PopStopBits))
QM_ROW(QComboBox, PopStopBits, QM_ON(Change, PopDataBits_Change), QM_ROW_TEXT(StopBits, StopBits),
       PopupMenu, "GroupSerialOptions", 120, 147, 155, 20, 9, "", 0,
       "Stop Bits\n\nNumber of stop bits per transmitted character.",
       "1|1.5|2", 0)
QM_ROW(QLabel, LabFlowControl, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSerialOptions", 15, 177, 100, 20, 10, "Flow Control:", 0,
       "Flow Control\n\nDetermines the type of flow control.")
QM_ARRAY(QCheckBox, chkFlowControl, 0, QM_ON(Action, chkFlowControl_Action), QM_CHECKED(FlowControlCTS),
       CheckBox, "GroupSerialOptions", 120, 177, 100, 20, 11, "CTS", 0,
       "CTS - Clear To Send\n\nEnables CTS Flow Control.")
QM_MEMBER(QCheckBox, chkFlowControl, 1, QM_NO_EVENTS, QM_CHECKED(FlowControlDTR),
       CheckBox, "GroupSerialOptions", 120, 201, 100, 20, 12, "DTR", 0,
       "DTR - Data Terminal Ready\n\nEnables DTR Flow Control.")
QM_MEMBER(QCheckBox, chkFlowControl, 2, QM_NO_EVENTS, QM_CHECKED(FlowControlXON),
       CheckBox, "GroupSerialOptions", 120, 226, 100, 20, 13, "XON", 0,
       "XON\n\nEnables XON/XOFF Flow Control.")
QM_ROW(QPushButton, btnRescan, QM_ON(Action, btnRescan_Action), QM_NO_VALUE,
       PushButton, "GroupSerialOptions", 50, 442, 210, 20, 15, "Re-Scan Serial Ports", 0,
       "Re-Scan Serial Ports\n\nRe-acquires the list of available serial ports.")
QM_ROW(QLabel, LabDefaultStates, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSerialOptions", 15, 316, 269, 20, 17, "Initial Line States when Port opens:", 0,
       "Initial Line States when Port opens.\n\nDetermines the state of the status lines when the port is "
       "opened. Note that this only has an effect when the respective hardware flow control is disabled.")
QM_ROW(QWidget, cvRadioDTR, QM_NO_EVENTS, QM_NO_VALUE,
       Canvas, "GroupSerialOptions", 15, 337, 194, 22, 18, "", 0,
       "DTR line state when Port opens.\n\nDetermines the state of the DTR status line when the port is opened. "
       "Note that this only has an effect when the DTR flow control is disabled.")
QM_ARRAY(QRadioButton, radioDTR, 0, QM_NO_EVENTS, QM_RADIO_ON(DTRDefaultState),
       RadioButton, "cvRadioDTR", 16, 338, 84, 20, 0, "DTR On")
QM_MEMBER(QRadioButton, radioDTR, 1, QM_NO_EVENTS, QM_NO_VALUE,
       RadioButton, "cvRadioDTR", 112, 338, 84, 20, 1, "DTR Off")
QM_ROW(QWidget, cvRadioRTS, QM_NO_EVENTS, QM_NO_VALUE,
       Canvas, "GroupSerialOptions", 15, 361, 194, 22, 19, "", 0,
       "RTS line state when Port opens.\n\nDetermines the state of the RTS status line when the port is opened. "
       "Note that this only has an effect when the CTS flow control is disabled.")
QM_ARRAY(QRadioButton, radioRTS, 0, QM_NO_EVENTS, QM_RADIO_ON(RTSDefaultState),
       RadioButton, "cvRadioRTS", 16, 362, 84, 20, 0, "RTS On")
QM_MEMBER(QRadioButton, radioRTS, 1, QM_NO_EVENTS, QM_NO_VALUE,
       RadioButton, "cvRadioRTS", 112, 362, 84, 20, 1, "RTS Off")
QM_ROW(QCheckBox, chkUseSoftwareSupportedFlowControl, QM_NO_EVENTS, QM_CHECKED(UseSoftwareSupportedFlowControl),
       CheckBox, "GroupSerialOptions", 15, 256, 306, 20, 20, "Software Supported Flow Control", 0,
       "Software Supported Flow Control\n\nIf enabled, Quillmar actively halts data transmission of data (by "
       "buffering transmit data locally instead of passing it on to the serial port transmit buffer) when flow "
       "control conditions are detected (such as CTS being off or XOFF being active). This is the recommended "
       "setting for most use cases.\nTo let the serial port driver handle flow control instead, disable this "
       "option. This is the recommended setting for use cases where flow control timing is critical.")
QM_ROW(QCheckBox, chkBlockKeystrokesWhileFlowHalted, QM_NO_EVENTS, QM_CHECKED(BlockKeystrokesWhileFlowHalted),
       CheckBox, "GroupSerialOptions", 15, 280, 306, 20, 21, "Block Keystrokes while flow is halted", 0,
       "Block Keystrokes while flow is halted\n\nIf enabled, keystrokes are blocked while transmit data flow is "
       "halted due to a flow control condition, and a beep is played instead to alert the user that keypresses "
       "are not currently being transmitted.\nDisable this option to allow keystrokes while data flow is "
       "halted. Keystrokes will be buffered in the transmit data buffer and sent to the serial port once data "
       "flow resumes.")
QM_ROW(NewBevelButton, BevelPortInfo, QM_ON(MenuSelected, BevelPortInfo_MenuSelected), QM_NO_VALUE,
       BevelButton, "GroupSerialOptions", 299, 26, 22, 22, 22, "", 0, "", "", 2, 0, 0, "Port Information")

// ---- page 1, "Terminal" ----
QM_MEMBER(QWidget, cvSettings, 1, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 521, 9, 336, 484, 4)
QM_ROW(QGroupBox, GroupTerminalOptions, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$1", 5, 5, 326, 315, 0, "Terminal Options")
QM_ROW(QLabel, labEnterKeyEmulation, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTerminalOptions", 15, 108, 188, 20, 0, "Enter Key Emulation:", 0, QM_TIP_OF(popEnterKeyEmulation))
QM_ROW(QLabel, labMode, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTerminalOptions", 15, 27, 115, 20, 1, "Terminal Mode:", 0,
       "Terminal Mode\n\nSets the operating mode of the terminal.")
QM_ROW(QWidget, cvRadioEnterKeyEmulation1, QM_NO_EVENTS, QM_NO_VALUE,
       Canvas, "GroupTerminalOptions", 133, 27, 131, 44, 3)
QM_ARRAY(QRadioButton, radioMode, 1, QM_NO_EVENTS, QM_RADIO_INDEX(TerminalMode),
       RadioButton, "cvRadioEnterKeyEmulation1", 137, 51, 127, 20, 0, "Line Mode", 0,
       "Line Mode\n\nTyped characters are added to a send buffer. The contents of the send buffer (i.e. one "
       "line of text) are sent when the enter key is pressed.\nLine Mode supports History. I.e. the up and down "
       "arrow keys can be used to send previously typed lines.")
QM_MEMBER(QRadioButton, radioMode, 0, QM_NO_EVENTS, QM_NO_VALUE,
       RadioButton, "cvRadioEnterKeyEmulation1", 137, 27, 127, 20, 1, "Raw Mode", F::Checked,
       "Raw Mode\n\nSends each pressed key as it is typed.")
QM_ROW(QCheckBox, chkEcho, QM_NO_EVENTS, QM_CHECKED(LocalEcho),
       CheckBox, "GroupTerminalOptions", 15, 224, 267, 20, 5, "Local Echo", 0,
       "Local Echo\n\nIf checked, locally entered data will be echoed in the terminal window.")
QM_ROW(QCheckBox, chkReplaceTAB, QM_NO_EVENTS, QM_CHECKED(ReplaceTAB),
       CheckBox, "GroupTerminalOptions", 15, 247, 277, 20, 6, "Replace TAB key with spaces", 0,
       "Replace TAB key with spaces\n\nIf checked, replaces TAB key presses with the number of spaces specified "
       "below.")
QM_ROW(QLabel, LabNoOfSpaces, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTerminalOptions", 42, 268, 146, 20, 7, "No. of spaces:", 0, QM_TIP_OF(txtNoOfSpaces))
QM_ROW(NumberField, txtNoOfSpaces, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_WHOLE(TABSpaces),
       NumberField, "GroupTerminalOptions", 217, 268, 40, 22, 8, "", 0,
       "No. of spaces\n\nSpecifies the number of spaces with which to replace TAB key presses.")
QM_ROW(QComboBox, popEnterKeyEmulation, QM_NO_EVENTS, QM_ROW_INDEX(EnterKeyEmulation),
       PopupMenu, "GroupTerminalOptions", 215, 107, 99, 20, 9, "", 0,
       "Enter Key Emulation\n\nDefines what character(s) to send when the Enter key is pressed.",
       "CR+LF|CR|LF|Custom|None", 0)
QM_ROW(HexField, txtCustomSequence, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_HEX(EnterKeyEmulationCustomSequence),
       HexField, "GroupTerminalOptions", 215, 136, 105, 22, 11, "", 0,
       "Custom Sequence\n\nThis defines the custom character sequence to be sent if \"Custom\" is selected "
       "above.")
QM_ROW(QLabel, labCustomSequence, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTerminalOptions", 35, 136, 168, 20, 12, "Custom Sequence (Hex):", 0, QM_TIP_OF(txtCustomSequence))
QM_ROW(QCheckBox, chkEmulateSpecialKeys, QM_NO_EVENTS, QM_CHECKED(EmulateSpecialKeys),
       CheckBox, "GroupTerminalOptions", 15, 291, 267, 20, 13, "Emulate Special Keys", 0,
       "Emulate Special Keys\n\nIf checked, certain keypresses are replaced with the corresponding ANSI escape "
       "sequences before sending.\nIf unchecked, the raw ASCII codes will be sent for these key presses.\n\nKey "
       "                     Raw ASCII     Emulation\n- UP Arrow:          0x1E               ESC[A\n- DOWN "
       "Arrow:    0x1F               ESC[B\n- RIGHT Arrow:    0x1D               ESC[C\n- LEFT Arrow:      0x1C "
       "              ESC[D\n- HOME:               0x01               ESC[H\n- END:                  0x04       "
       "        ESC[F\n\nThese emulations are useful when communicating with MCUs running MicroPython or "
       "similar in REPL mode.")
QM_ROW(QCheckBox, chkSaveTXHistory, QM_NO_EVENTS, QM_CHECKED(SaveTXHistory),
       CheckBox, "GroupTerminalOptions", 158, 75, 129, 20, 14, "Save History", 0,
       "Save History\n\nIf checked, the history of commands entered in Line Mode will be saved as part of the "
       "connections settings. When such settings are loaded, the command history will be restored.")
QM_ROW(QLabel, labNumPadEnterKeyEmulation, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTerminalOptions", 15, 166, 188, 20, 15, "NumPad Enter Emulation:", 0,
       "NumPad Enter Emulation\n\nDefines what character(s) to send when the Enter key on the number pad is "
       "pressed.")
QM_ROW(QLabel, labNumPadCustomSequence, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTerminalOptions", 35, 194, 168, 20, 16, "Custom Sequence (Hex):", 0,
       "NumPad Enter Emulation\n\nDefines what character(s) to send when the Enter key is pressed.")
QM_ROW(HexField, txtNumPadCustomSequence, QM_ON(KeyDown, txtNoOfSpaces_KeyDown),
       QM_HEX(NumPadEnterKeyEmulationCustomSequence),
       HexField, "GroupTerminalOptions", 215, 194, 105, 22, 17, "", 0, QM_TIP_OF(txtCustomSequence), "", -1, 0, 0,
       "NumPad Custom Sequence (Hex)")
QM_ROW(QComboBox, popNumPadEnterKeyEmulation, QM_NO_EVENTS, QM_ROW_INDEX(NumPadEnterKeyEmulation),
       PopupMenu, "GroupTerminalOptions", 215, 165, 99, 20, 18, "", 0,
       "Numpad Enter Emulation\n\nDefines what character(s) to send when the Enter key on the number pad is "
       "pressed.",
       QM_ITEMS_OF(popEnterKeyEmulation), 0)
QM_ROW(QGroupBox, grKeywordFormatting, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$1", 5, 332, 326, 147, 1, "Keyword Formatting")
QM_ROW(NewBevelButton, btnAddKeyword, QM_ON(Action, btnAddKeyword_Action), QM_NO_VALUE,
       BevelButton, "grKeywordFormatting", 14, 451, 64, 22, 0, "Add...", 0, "", "", 0)
QM_ROW(NewBevelButton, btnDeleteKeyword, QM_ON(Action, btnDeleteKeyword_Action), QM_NO_VALUE,
       BevelButton, "grKeywordFormatting", 80, 451, 64, 22, 1, "Delete", F::Disabled, "", "", 0)
QM_ROW(OptionsList, lKeywords, QM_ON(MouseDown, lKeywords_MouseDown)
       QM_ON(CellBackgroundPaint, lKeywords_CellBackgroundPaint) QM_ON(DoubleClick, lKeywords_DoubleClick)
       QM_ON(KeyDown, lKeywords_KeyDown) QM_ON(Open, lKeywords_Open) QM_ON(CellTextPaint, lKeywords_CellTextPaint),
       QM_BY(setKeywords, getKeywords),
       ListBox, "grKeywordFormatting", 14, 371, 308, 76, 2, "", F::MultiSelect | F::Reorder, "", "*,20", 2)
QM_ROW(QCheckBox, chkUseKeywordFormatting, QM_NO_EVENTS, QM_CHECKED(UseKeywordFormatting),
       CheckBox, "grKeywordFormatting", 169, 451, 162, 20, 3, "Enable formatting", 0,
       "Enable Formatting\n\nIf checked, the formats in the list above applied to the data displayed in plain "
       "text mode.\n\nNOTE: It is recommended to not use this option with large receive buffer sizes as it can "
       "impact display performance with large amounts of data.")
QM_ROW(QLabel, labMacros, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "grKeywordFormatting", 14, 351, 179, 20, 4, "Keywords (double-click to edit):", F::SmallFont)

// ---- page 3, "Receive" ----
QM_MEMBER(QWidget, cvSettings, 3, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 862, 9, 336, 484, 6)
QM_ROW(QGroupBox, GroupReceiveOptions, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$3", 5, 5, 326, 378, 0, "Receive Options")
QM_ROW(QCheckBox, chkLoopbackRXData, QM_NO_EVENTS, QM_CHECKED(LoopbackRXData),
       CheckBox, "GroupReceiveOptions", 15, 29, 307, 20, 0, "Loop back received data", 0,
       "Loop back received data\n\nIf checked, all received data will be echoed back to the sender.")
QM_ROW(QCheckBox, chkIgnoreFramingErrors, QM_NO_EVENTS, QM_CHECKED(IgnoreFramingErrors),
       CheckBox, "GroupReceiveOptions", 15, 52, 307, 20, 1, "Ignore receive signal framing errors", 0,
       "Ignore receive signal reaming errors\n\nIf un-checked, Quillmar will notify the users of framing errors "
       "(e.g. an attached device toggles a line state unexpectedly) and close  the serial port. If checked, "
       "such errors will be ignored and the serial port will remain open.")
QM_ROW(QLabel, labRXBuffer, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupReceiveOptions", 15, 100, 173, 20, 3, "Receive Buffer Size:", 0, QM_TIP_OF(txtRXBuffer))
QM_ROW(NumberField, txtRXBuffer, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_BY(setReceiveBuffer, getReceiveBuffer),
       NumberField, "GroupReceiveOptions", 200, 99, 93, 22, 4, "", F::LimitRange,
       "Receive Buffer Size\n\nThe receive buffer is limited to the number of characters specified by this "
       "value.\n\nMinimum Value: 1 (1 Byte)\nMaximum Value: 2,147,483,647 (2 GB) or the amount of memory "
       "available on the current system, whichever is less.",
       "", -1, 0, 2147483647.0)
QM_ROW(QLabel, labTimeStampFormat1, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupReceiveOptions", 33, 168, 54, 20, 7, "Type:", 0, QM_TIP_OF(popRXDataTimeStampFormat))
QM_ROW(QComboBox, popRXDataTimeStampFormat, QM_NO_EVENTS, QM_ROW_INDEX(RXDataTimeStampFormat),
       PopupMenu, "GroupReceiveOptions", 92, 173, 220, 20, 8, "", 0,
       "Timestamp Type\n\nDate and Time:\n- Current date and time. The format is per the preferences "
       "setting.\n\nTime only:\n- Current time only. The format is per the preferences setting.\n\nTime + "
       "Milliseconds\n- Time with millisecond resolution. Format: HH:MM:SS.sss",
       "Date and Time|Time only|Time + Milliseconds", 0)
QM_ROW(QCheckBox, chkRXDataTimeStamp, QM_NO_EVENTS, QM_CHECKED(RXDataTimeStamp),
       CheckBox, "GroupReceiveOptions", 15, 148, 297, 20, 6, "Add timestamps to received data", 0,
       "Add timestamps to received data\n\nIf checked, received data displayed in the terminal window will be "
       "prepended with a timestamp. This occurs each time new data is available. Timestamps will only be added "
       "to displayed data.")
QM_ROW(QCheckBox, chkRXDataTimeStampWaitForEOL, QM_ON(Action, chkRXDataTimeStampWaitForEOL_Action),
       QM_CHECKED(RXDataTimeStampWaitForEOL),
       CheckBox, "GroupReceiveOptions", 33, 226, 259, 20, 9, "Wait for line ending", 0,
       "Wait for line ending\n\nIf checked, and if timestamps are enabled, Quillmar will wait for a line ending "
       "(CR, LF, CR+LF) before before adding a new timestamp to the recived data.\n\nNote: This emulates the "
       "timestamp feature of the Arduino Serial Monitor.")
QM_ROW(QCheckBox, chkIgnoreBreakCondition, QM_NO_EVENTS, QM_CHECKED(IgnoreBreakCondition),
       CheckBox, "GroupReceiveOptions", 15, 75, 307, 20, 2, "Ignore break conditions", 0,
       "Ignore break conditions\n\nIf un-checked, Quillmar will notify the users of serial break conditions and "
       "close  the serial port. If checked, break conditions will be ignored and the serial port will remain "
       "open.")
QM_ROW(QCheckBox, chkDirectRXtoTextDisplay, QM_NO_EVENTS, QM_CHECKED(DirectRXtoTextDisplay),
       CheckBox, "GroupReceiveOptions", 15, 125, 297, 20, 5, "Direct RX update of text display", 0,
       "Direct RX update of text display\n\nIf checked, the plain text display will be directly appended with "
       "received data rather than refreshing the entire display with the receive buffer contents when new data "
       "arrives. This can speed up performance significantly when dealing with large amounts of data and high "
       "data rates but can interfere with Quillmar's ability to handle special characters or filter escape "
       "sequences.\n\nIt is recommended to enable this feature when 'Handle ANSI formatting sequences' is "
       "enabled under 'Special Character Handling' as formatting is CPU intensive.\n\nNOTE: This applies to the "
       "plain text display only. This option has no effect on the hex or chart displays.")
QM_ROW(QCheckBox, chkPlayRXsound, QM_NO_EVENTS, QM_CHECKED(PlayRXsound),
       CheckBox, "GroupReceiveOptions", 15, 354, 307, 20, 12, "Play sound on new data detection", 0,
       "Play sound on new data detection\n\nIf enabled, Quillmar will play a short sound to indicate the "
       "detection of new incoming data.")
QM_ROW(QLineEdit, txtRXDataTimeStampSeparator, QM_ON(KeyDown, txtRXDataTimeStampSeparator_KeyDown),
       QM_BYTES(RXDataTimeStampSeparator),
       KeyField, "GroupReceiveOptions", 200, 202, 93, 22, 11, "", F::TabInput,
       "Timestamp Separator\n\nSpecifies the character(s) used to separate the timestamps form the data in the "
       "received data.\n\nNOTE: Press Ctrl+Tab to use TAB in your timestamp separator.")
QM_ROW(QLabel, labRXDataTimeStampSeparator, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupReceiveOptions", 33, 201, 155, 20, 10, "Timestamp Separator:", 0,
       QM_TIP_OF(txtRXDataTimeStampSeparator))
QM_ROW(QCheckBox, chkRXDataTimeStampRetainTerminationString, QM_NO_EVENTS,
       QM_CHECKED(RXDataTimeStampRetainTerminationString),
       CheckBox, "GroupReceiveOptions", 51, 299, 241, 20, 13, "Retain termination string", 0,
       "Retain termination string\n\nIf checked, thermination string will be included in the displayed data. If "
       "unchecked, the termination string will be omitted and not displayed.")
QM_ROW(QLabel, LabRXDataTimeStampTerminationString, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupReceiveOptions", 51, 274, 177, 20, 14, "Termination String (Hex):", 0,
       QM_TIP_OF(txtRXDataTimeStampTerminationString))
// Filled after "Wait for line ending" (its handler clears that one): when both are set, this wins.
QM_ROW(QCheckBox, chkRXDataTimeStampWaitForTerminationString,
       QM_ON(Action, chkRXDataTimeStampWaitForTerminationString_Action),
       QM_CHECKED(RXDataTimeStampWaitForTerminationString),
       CheckBox, "GroupReceiveOptions", 33, 249, 259, 20, 15, "Wait for termination string", 0,
       "Wait for termination string\n\nIf checked, Quillmar will wait for the specified termination string "
       "before the received data is displayed and prefixed with a timestamp. This is useful for devices that "
       "terminate their data with specific characters, other than standard EOL.")
QM_ROW(HexField, txtRXDataTimeStampTerminationString, QM_ON(KeyDown, txtNoOfSpaces_KeyDown),
       QM_HEX(RXDataTimeStampTerminationString),
       HexField, "GroupReceiveOptions", 220, 272, 91, 22, 16, "", 0,
       "Termination String\n\nThis specifies the string with which Quillmar expects the received data to be "
       "terminated if waiting for termination string is enabled.")
QM_ROW(QCheckBox, chkForwardTimestamps, QM_NO_EVENTS, QM_CHECKED(ForwardTimestamps),
       CheckBox, "GroupReceiveOptions", 33, 322, 278, 20, 17, "Include timestamps in forwarded data", 0,
       "Include Timestamps in forwarded data\n\nIf checked and forwarding of received data to other terminals "
       "is enabled, Quillmar will include the added timestamps in the data that is forwarded to other terminals.")

// ---- page 5, "Transmit" ----
QM_MEMBER(QWidget, cvSettings, 5, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 521, 730, 336, 484, 7)
QM_ROW(QGroupBox, GroupTransmitOptions, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$5", 5, 5, 326, 313, 0, "Transmit Options")
QM_ROW(HexField, txtTXLineDelayChars, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_HEX(TXLineDelayChars),
       HexField, "GroupTransmitOptions", 237, 129, 81, 22, 0, "", 0,
       "Delay Characters\n\nIf enabled, the line delay is added after the characters specified here.")
QM_ROW(QLabel, LabTXLineDelayChars, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTransmitOptions", 42, 129, 178, 20, 1, "Delay characters (hex):", 0,
       QM_TIP_OF(txtTXLineDelayChars))
QM_ROW(QLabel, labTXLineDelay, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTransmitOptions", 42, 101, 139, 20, 2, "Delay (ms):", 0,
       "Line Delay\n\nSpecifies the transmit delay after certain characters, in milliseconds.")
QM_ROW(NumberField, txtTXLineDelay, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_MILLISECONDS(TXLineDelay),
       NumberField, "GroupTransmitOptions", 237, 101, 71, 22, 3, "", F::Decimals | F::LimitRange,
       "Line Delay\n\nSpecifies the transmit line delay after certain characters, in milliseconds.\n\nMaximum "
       "value: 10000",
       "", -1, 0, 10000)
QM_ROW(QCheckBox, chkTXLineDelayEnabled, QM_NO_EVENTS, QM_CHECKED(TXLineDelayEnabled),
       CheckBox, "GroupTransmitOptions", 15, 80, 205, 20, 4, "Use transmit line delay", 0,
       "Use transmit line delay\n\nIf checked guarantees a minimum delay (specified in milliseconds in the text "
       "field below) after certain characters such as new line characters. These characters can be specified in "
       "the text field below.")
QM_ROW(NumberField, txtTXCharDelay, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_MILLISECONDS(TXCharDelay),
       NumberField, "GroupTransmitOptions", 237, 53, 71, 22, 5, "", F::Decimals | F::LimitRange,
       "Character Delay\n\nSpecifies the transmit delay between characters, in milliseconds.\n\nMaximum value: "
       "10000\n",
       "", -1, 0, 10000)
QM_ROW(QLabel, labTXCharDelay, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTransmitOptions", 42, 53, 139, 20, 6, "Delay (ms):", 0,
       "Character Delay\n\nSpecifies the transmit delay between characters, in milliseconds.\n\nMaximum value: "
       "10000")
QM_ROW(NumberField, txtTXPacketSize, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_BY(setPacketSize, getPacketSize),
       NumberField, "GroupTransmitOptions", 237, 235, 71, 22, 7, "", F::LimitRange,
       "Transmit Packet Size\n\nDetermines how many bytes maximum are passed to the serial transmit buffer at "
       "any time. Large amounts of data, such as when files are being sent, are divided into packets of the "
       "specified value before being passed to the transmit buffer.\n\nMinimum Value: 1 (1 Byte)\nMaximum "
       "Value: 1,048,576 (1 MB)",
       "", -1, 0, 1048576)
QM_ROW(QLabel, labTXPacketSize, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTransmitOptions", 15, 235, 166, 20, 8, "Transmit Packet Size:", 0, QM_TIP_OF(txtTXPacketSize))
QM_ROW(QCheckBox, chkTXPacketDelayEnabled, QM_NO_EVENTS, QM_CHECKED(TXPacketDelayEnabled),
       CheckBox, "GroupTransmitOptions", 15, 186, 267, 20, 9, "Use packet delay", 0,
       "Use packet delay\n\nIf checked guarantees a minimum delay (specified in milliseconds in the text field "
       "below) after the transmission of each packet. The packet size can be specified under 'Transmit Packet "
       "Size' below.")
QM_ROW(NumberField, txtTXPacketDelay, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_MILLISECONDS(TXPacketDelay),
       NumberField, "GroupTransmitOptions", 237, 207, 71, 22, 10, "", F::Decimals | F::LimitRange,
       "Packet Delay\n\nSpecifies the transmit delay between packets, in milliseconds.\n\nMaximum value: 10000\n",
       "", -1, 0, 10000)
QM_ROW(QLabel, labTXPacketDelay, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTransmitOptions", 42, 207, 139, 20, 11, "Delay (ms):", 0,
       "Packet Delay\n\nSpecifies the transmit delay between packets, in milliseconds.\n\nMaximum value: 10000")
QM_ROW(QCheckBox, chkWaitForRemoteEcho, QM_NO_EVENTS, QM_CHECKED(WaitForRemoteEcho),
       CheckBox, "GroupTransmitOptions", 15, 264, 205, 20, 12, "Wait for remote echo", 0,
       "Wait for remote echo\n\nIf checked, Quillmar will transmit data one byte at a time and wait for the "
       "connected device to return an echo of the transmitted byte before transmitting the next one. Use the "
       "\"Remote echo timeout\" setting to determine how long Quillmar should wait before a timeout occurs and "
       "the next byte is sent. Use a value of 0 to wait indefinitely.\nThis option is useful for devices that "
       "can only handle one byte at a time and confirm reception by sending back an echo of the received byte.")
QM_ROW(QLabel, labRemoteEchoTimeout, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTransmitOptions", 42, 287, 192, 20, 13, "Remote echo timeout (ms):", 0,
       QM_TIP_OF(txtRemoteEchoTimeout))
QM_ROW(NumberField, txtRemoteEchoTimeout, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_MILLISECONDS(RemoteEchoTimeout),
       NumberField, "GroupTransmitOptions", 237, 287, 71, 22, 14, "", F::Decimals | F::LimitRange,
       "Remote Echo Timeout\n\nSpecifies the amount of time (in milliseconds) to wait for a remote echo before "
       "transmitting the next character. Set this value to 0 to wait indefinitely.\n\nMaximum value: 10000",
       "", -1, 0, 10000)
QM_ROW(QCheckBox, chkTXCharDelayEnabled, QM_NO_EVENTS, QM_CHECKED(TXCharDelayEnabled),
       CheckBox, "GroupTransmitOptions", 15, 32, 267, 20, 15, "Use transmit character delay", 0,
       "Use transmit character delay\n\nIf checked guarantees a minimum delay between sent characters, "
       "specified in milliseconds in the text field below.")
QM_ROW(QGroupBox, GroupSendString, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$5", 5, 330, 326, 76, 1, "Send String Options")
QM_ROW(QCheckBox, chkTerminateSendString, QM_NO_EVENTS, QM_CHECKED(TerminateSendString),
       CheckBox, "GroupSendString", 15, 354, 267, 20, 0, "Terminate 'Send String' Data", 0,
       "Terminate 'Send String' Data\n\nEnables automatic termination of strings sent by 'Send String' windows "
       "with a configurable termination string. When pressing 'Send' in any 'Send String' window, the "
       "'Termination String' is automatically appended to the sent data.")
QM_ROW(QLabel, LabTerminationString, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSendString", 42, 377, 185, 20, 1, "Termination String (Hex):", 0, QM_TIP_OF(txtTerminationString))
QM_ROW(HexField, txtTerminationString, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_HEX(TerminationString),
       HexField, "GroupSendString", 237, 375, 81, 22, 2, "", 0,
       "Termination String\n\nIf enabled, this String is automatically appended when sending data from 'Send "
       "String' windows.")
QM_ROW(QCheckBox, chkTXLineDelayMatchAll, QM_NO_EVENTS, QM_CHECKED(TXLineDelayMatchAllChars),
       CheckBox, "cvSettings$5", 42, 156, 214, 20, 2, "Match all characters", 0,
       "Match all delay characters\n\nIf checked, only occurances of all specified delay characters will "
       "trigger a line delay. If unchecked, the occurance of any of the specified delay characters will trigger "
       "a line delay.")
QM_ROW(QGroupBox, GroupSendText, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$5", 5, 418, 326, 58, 3, "Send File Options")
QM_ROW(QCheckBox, chkSendTextSoundEnable, QM_NO_EVENTS, QM_CHECKED(SendTextSoundEnable),
       CheckBox, "GroupSendText", 15, 444, 267, 20, 0, "Notify after sending file", 0,
       "Notify after sending file\n\nIf enabled, a short notification sound will be played or a system "
       "notification (if enabled) will be displayed upon completion of sending a file.")

// ---- page 10, "Miscellaneous" ----
QM_MEMBER(QWidget, cvSettings, 10, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 864, 730, 336, 484, 9)
QM_ROW(QGroupBox, GroupMisc, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$10", 5, 6, 326, 334, 0, "Misc. Options")
QM_ROW(QLabel, labRefreshInterval, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupMisc", 15, 238, 220, 20, 2, "Port/GUI Refresh Interval (ms):", 0,
       "Port/GUI Refresh Interval (ms)\n\nDetermines how frequenlty the port is being polled for new data and "
       "the GUI is refreshed. The default of 100 should be adequate for most users. \nIncreasing this value "
       "where timing is not critical can help with CPU power consumption on older systems or battery powered "
       "platforms.\nConversely, this value can be lowered if faster polling is required (e.g. for timing "
       "critical data logging use cases with millisecond-resolution timestamps). NOTE: lowering the refresh "
       "interval will increase the CPU load.\n\nMinimum Value: 10\nMaximum Value: 10,000")
QM_ROW(NumberField, txtRefreshInterval, QM_ON(KeyDown, txtNoOfSpaces_KeyDown),
       QM_BY(setRefreshInterval, getRefreshInterval),
       NumberField, "GroupMisc", 240, 238, 71, 22, 3, "", F::LimitRange,
       "Port/GUI Refresh Interval (ms)\n\nDetermines how frequenlty the port is being polled for new data and "
       "the GUI is refreshed. The default of 100 should be adequate for most users. \nIncreasing this value "
       "where timing is not critical can help with CPU power consumption on older systems or battery powered "
       "platforms.\nConversely, this value can be lowered if faster polling is required (e.g. for timing "
       "critical data logging use cases with relative timestamps). NOTE: lowering the refresh interval will "
       "increase the CPU load.\n\nMinimum Value: 10\nMaximum Value: 10,000",
       "", -1, 0, 10000)
QM_ROW(QCheckBox, chkAutoReconnect, QM_NO_EVENTS, QM_CHECKED(AutoReconnect),
       CheckBox, "GroupMisc", 15, 111, 297, 20, 4, "Automatically reconnect after port loss", 0,
       "Automatically reconnect after port loss\n\nIf a device has suddenly disappeared before while the port "
       "was open, Quillmar will attempt to re-open the port if this option is enabled. This is useful when "
       "attached microcontrollers are being rebooted.\nThe delay between port rediscovery and attempting to "
       "open the port can be set in the field below.\nThis setting also applies to TCP client connections. "
       "Quillmar will attempt to reconnect if the connection to the server was lost.")
QM_ROW(NumberField, txtAutoReconnectDelay, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_WHOLE(AutoReconnectDelay),
       NumberField, "GroupMisc", 240, 136, 71, 22, 6, "", F::LimitRange,
       "Reconnect Delay (ms):\t\n\nDetermines the delay between port rediscovery and attempting to re-open the "
       "port.\n\nMinimum Value: 0\nMaximum Value: 10,000",
       "", -1, 0, 10000)
QM_ROW(QLabel, labRefreshInterval1, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupMisc", 38, 134, 160, 20, 5, "Reconnect Delay (ms):", 0, QM_TIP_OF(txtAutoReconnectDelay))
QM_ROW(QCheckBox, chkUnpauseOnSend, QM_NO_EVENTS, QM_CHECKED(UnpauseOnSend),
       CheckBox, "GroupMisc", 15, 267, 297, 20, 7, "Unpause Display on Send", 0,
       "Unpause Display on Send\n\nIf checked and the display is currently paused, Quillmar will automatically "
       "unpause the display when new data is being transmitted by any means, including typing new data, sending "
       "files, running transmit macros, etc.")
QM_ROW(QCheckBox, chkKeepOnTop, QM_NO_EVENTS, QM_CHECKED(KeepOnTop),
       CheckBox, "GroupMisc", 15, 290, 297, 20, 8, "Always keep window on top", 0,
       "Always keep window on top\n\nIf checked, the Quillmar window will always stay on top of other windows.")
QM_ROW(QCheckBox, chkUseConnErrorNotifications, QM_NO_EVENTS, QM_CHECKED(UseConnectionErrorNotifications),
       CheckBox, "GroupMisc", 15, 164, 297, 20, 9, "Use connection error notifications", 0,
       "Use connection error notifications\n\nIf checked, Quillmar will show notifications instead of error "
       "message boxes when connections errors occur.\n\nNOTE: Notifications must be enabled via the Quillmar "
       "preferences in order for connection error notifications to be generated.  Enabling connection error "
       "notifications while notifications are disabled in the preferences will result in no error messages "
       "being created.")
QM_ROW(QCheckBox, chkPreventWindowClosure, QM_NO_EVENTS, QM_CHECKED(PreventWindowClosure),
       CheckBox, "GroupMisc", 15, 313, 297, 20, 10, "Prevent Window Closure", 0,
       "Prevent Window Closure\n\nIf checked, Quillmar will not allow the window being closed by clicking the "
       "close button or the File > Close Window menu item. This is to prevent accidental closure. The only way "
       "to close the window is to quit Quillmar.")
QM_ROW(QCheckBox, chkSkipPortCheck, QM_NO_EVENTS, QM_CHECKED(SkipPortCheck),
       CheckBox, "GroupMisc", 15, 30, 307, 20, 11, "Skip Port Verification at Startup", 0,
       "Skip Port Verification at Startup\n\nIf enabled, Quillmar will not check the validity of the port "
       "selection. If disabled, Quillmar will notifiy the user that the port selection is invalid and offer the "
       "option to select a new port.")
QM_ROW(QCheckBox, chkAutoDisconnect, QM_NO_EVENTS, QM_CHECKED(AutoDisconnect),
       CheckBox, "GroupMisc", 15, 82, 307, 20, 1, "Automatically disconnect on close", 0,
       "Automatically disconnect on close\n\nIf checked, the serial port is closed automatically when the "
       "terminal window is being closed. If unchecked, Quillmar will warn the user if it is attempted to close "
       "the window while the connection is still open.")
QM_ROW(QCheckBox, chkAutoConnect, QM_NO_EVENTS, QM_CHECKED(AutoConnect),
       CheckBox, "GroupMisc", 15, 59, 307, 20, 0, "Automatically connect on open", 0,
       "Automatically connect on open\n\nIf enabled, the serial port specified in the connection settings is "
       "opened automatically after the connection settings are loaded.")
QM_ROW(QCheckBox, chkErrorsLogToWindow, QM_NO_EVENTS, QM_CHECKED(ErrorsLogToWindow),
       CheckBox, "GroupMisc", 15, 187, 297, 20, 12, "Add connection errors to received data", 0,
       "Add connection errors to received data\n\nIf checked, Quillmar will add timestamped connection error "
       "messages to the received data in the terminal window.")
QM_ROW(QCheckBox, chkErrorsLogToCaptureFile, QM_NO_EVENTS, QM_CHECKED(ErrorsLogToCaptureFile),
       CheckBox, "GroupMisc", 15, 210, 297, 20, 13, "Add connection errors to capture file", 0,
       "Add connection errors to capture file\n\nIf checked, Quillmar will add timestamped connection error "
       "messages to the current capture file (if file capture is enabled).")
QM_ROW(QGroupBox, grpStatusBar, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$10", 5, 352, 326, 124, 1, "Status Bar Options")
QM_ROW(QCheckBox, chkResetStatsWhenPortOpens, QM_NO_EVENTS, QM_CHECKED(ResetStatisticsWhenPortOpens),
       CheckBox, "grpStatusBar", 43, 424, 284, 20, 0, "Reset Statistics when Port opens", 0,
       "Reset Statistics when Port opens\n\nIf checked, the connection timer as well as the the byte counts are "
       "reset when the port is opened.")
QM_ROW(QCheckBox, chkShowRxTxByteCounts, QM_NO_EVENTS, QM_CHECKED(ShowRxTxByteCounts),
       CheckBox, "grpStatusBar", 20, 401, 297, 20, 1, "Show Send/Receive Byte Counts", 0,
       "Show Send/Receive Byte Counts\n\nIf checked, the byte counts for sent as well as received data is "
       "displayed in the Quillmar status bar.")
QM_ROW(QCheckBox, chkShowConnectionTimer, QM_NO_EVENTS, QM_CHECKED(ShowConnectionTimer),
       CheckBox, "grpStatusBar", 20, 378, 297, 20, 2, "Show Connection Timer", 0,
       "Show Connection Timer\n\nIf checked, a connection timer is displayed in the Quillmar status bar.")
QM_ROW(QCheckBox, chkShowCaptureFile, QM_NO_EVENTS, QM_CHECKED(ShowCaptureFileName),
       CheckBox, "grpStatusBar", 20, 447, 297, 20, 3, "Show Capture File Name", 0,
       "Show Capture File Name\n\nIf checked, the capture file name is displayed Quillmar status bar when a "
       "capture is running.")

// ---- page 8, "Fonts" ----
QM_MEMBER(QWidget, cvSettings, 8, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", -378, 9, 336, 484, 11)
QM_ROW(QGroupBox, gTextViewerSettings, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$8", 5, 5, 326, 295, 0, "Text Viewer Settings")
QM_ROW(QLabel, StaticText4, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "gTextViewerSettings", 15, 28, 173, 20, 0, "Text Color:", 0, QM_TIP_OF(cTextColor))
QM_ROW(QLabel, StaticText5, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "gTextViewerSettings", 15, 55, 173, 20, 1, "Background Color:", 0, QM_TIP_OF(cBackGroundColor))
QM_ROW(QLabel, StaticText1, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "gTextViewerSettings", 15, 112, 45, 20, 2, "Font:", 0, QM_TIP_OF(popFont))
QM_ROW(QComboBox, popFont, QM_ON(Change, popFont_Change), QM_BY(setTextFont, getTextFont),
       PopupMenu, "gTextViewerSettings", 72, 112, 251, 20, 3, "", 0,
       "Font\n\nSets the font of the text in all plain text fields, such as the main window, the input line (in "
       "Line Mode), as well as the Send String window.")
QM_ROW(QLabel, labFontSizeTerminal, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "gTextViewerSettings", 15, 142, 173, 20, 4, "Font Size, Terminal:", 0, QM_TIP_OF(popTextSize))
QM_ROW(QComboBox, popTextSize, QM_ON(Change, popTextSize_Change), QM_BY(setTextSize, getTextSize),
       PopupMenu, "gTextViewerSettings", 219, 142, 59, 20, 5, "", 0,
       "Font Size, Terminal\n\nSets the font size of the text in the main plain text display.",
       "0|8|9|10|11|12|13|14|16|18|20|24|30|36|48|64|72|96|144|-|Other...", 0)
QM_ROW(QPlainTextEdit, lSource, QM_ON(Open, lSource_Open), QM_NO_VALUE,
       TextArea, "gTextViewerSettings", 15, 225, 308, 65, 6, "", F::ReadOnly, "", "", -1, 0, 0, "Text Preview")
QM_ROW(SmartColorWell, cBackGroundColor, QM_ON(ColorChange, cBackGroundColor_ColorChange)
       QM_ON(MouseDown, cBackGroundColor_MouseDown), QM_COLOUR(TextBackgroundColor),
       ColorWell, "gTextViewerSettings", 219, 54, 64, 22, 7, "", 0,
       "Background Color\n\nSets the background color of all plain text fields, such as the main window, the "
       "input line (in Line Mode), as well as the Send String window.")
QM_ROW(SmartColorWell, cTextColor, QM_ON(ColorChange, cTextColor_ColorChange) QM_ON(MouseDown, cTextColor_MouseDown),
       QM_COLOUR(TextFontColor),
       ColorWell, "gTextViewerSettings", 219, 27, 64, 22, 8, "", 0,
       "Text Color\n\nSets the color of the text in all plain text fields, such as the main window, the input "
       "line (in Line Mode), as well as the Send String window.")
QM_ROW(QCheckBox, chkCondenseLines, QM_ON(Action, chkCondenseLines_Action), QM_CHECKED(CondenseLines),
       CheckBox, "gTextViewerSettings", 15, 202, 201, 20, 9, "Condense Line Spacings", 0,
       "Condense Line Spacings\n\nReduces the spacing between text lines in the main plain text display to "
       "allow for more text to be visible.")
QM_ROW(QComboBox, pSizeLineMode, QM_NO_EVENTS, QM_BY(setInputSize, getInputSize),
       PopupMenu, "gTextViewerSettings", 219, 172, 59, 20, 11, "", 0,
       "Font Size, Input Fields\n\nSets the font size of the text in the input line (in Line Mode) as well as "
       "the Send String window.",
       QM_ITEMS_OF(popTextSize), 0)
QM_ROW(QLabel, labFontSizeInputFields, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "gTextViewerSettings", 15, 172, 173, 20, 12, "Font Size, Input Fields:", 0, QM_TIP_OF(pSizeLineMode))
QM_ROW(QCheckBox, chkColorizeLocalEcho, QM_NO_EVENTS, QM_CHECKED(ColorizeLocalEcho),
       CheckBox, "gTextViewerSettings", 15, 82, 201, 20, 13, "Colorize Local Echo", 0,
       "Colorize Local Echo\n\nI checked, local echo text will be colorized using an alternate text color, "
       "selected here. \nNOTE: 'Handle ANSI formatting sequences' under 'Special Character Handling' must be "
       "enabled in order for the alternate color to be applied.")
QM_ROW(SmartColorWell, cLocalEchoColor, QM_ON(MouseDown, cBackGroundColor_MouseDown), QM_COLOUR(LocalEchoColor),
       ColorWell, "gTextViewerSettings", 219, 81, 64, 22, 14, "", 0, QM_TIP_OF(chkColorizeLocalEcho), "", -1, 0, 0,
       "Local Echo Color")
QM_ROW(QGroupBox, gHexViewerSettings, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$8", 5, 312, 326, 163, 1, "Hex Viewer Settings")
QM_ROW(QLabel, StaticText2, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "gHexViewerSettings", 15, 340, 45, 20, 0, "Font:", 0, QM_TIP_OF(popHexFont))
QM_ROW(QComboBox, popHexFont, QM_ON(Change, popHexFont_Change), QM_BY(setHexFont, getHexFont),
       PopupMenu, "gHexViewerSettings", 72, 340, 251, 20, 1, "", 0,
       "Font\n\nSets the font of the text in the main hex display. It is recommended to use a mono spaced font "
       "for the hext display.")
QM_ROW(QLabel, StaticText6, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "gHexViewerSettings", 15, 370, 45, 20, 2, "Size:", 0, QM_TIP_OF(popHexSize))
QM_ROW(QComboBox, popHexSize, QM_ON(Change, popHexSize_Change), QM_BY(setHexSize, getHexSize),
       PopupMenu, "gHexViewerSettings", 72, 370, 59, 20, 3, "", 0,
       "Size\n\nSets the font size of the text in the main hex display.",
       QM_ITEMS_OF(popTextSize), 0)
QM_ROW(OptionsList, lHex, QM_ON(CellBackgroundPaint, lHex_CellBackgroundPaint)
       QM_ON(CellTextPaint, lHex_CellTextPaint) QM_ON(Open, lHex_Open), QM_NO_VALUE,
       ListBox, "gHexViewerSettings", 15, 400, 303, 65, 4, "", 0, "", "50,63%,*", 3, 0, 0, "Hex Preview")

// ---- page 9, "Toolbar" ----
QM_MEMBER(QWidget, cvSettings, 9, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 1205, 730, 336, 484, 12)
QM_ROW(QGroupBox, groupToolbar, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$9", 5, 6, 326, 467, 0, "Toolbar Options")
QM_ROW(OptionsList, lToolbarButtons, QM_ON(CellTextPaint, lToolbarButtons_CellTextPaint)
       QM_ON(MouseDown, lToolbarButtons_MouseDown) QM_ON(KeyDown, lKeywords_KeyDown),
       QM_BY(setToolbarItems, getToolbarItems),
       ListBox, "groupToolbar", 13, 118, 305, 315, 0, "", F::MultiSelect | F::Reorder, "", "*", 1)
QM_ROW(NewBevelButton, btnAdd, QM_ON(MouseDown, btnAdd_MouseDown) QM_ON(MenuSelected, btnAdd_MenuSelected),
       QM_NO_VALUE,
       BevelButton, "groupToolbar", 13, 439, 64, 22, 1, "Add...", 0,
       "Add...\n\nOpens a popup menu with availlable buttons and adds the selected button to the list. If a row "
       "in the list is currently selected, the new button will be added above the selected row. If no row is "
       "currently selected, the new button is added at the bottom of the list.",
       "", 1)
QM_ROW(NewBevelButton, btnDelete, QM_ON(Action, btnDelete_Action), QM_NO_VALUE,
       BevelButton, "groupToolbar", 82, 439, 64, 22, 2, "Delete", F::Disabled,
       "Delete\n\nDeletes the currently selected toolbutton from the list.",
       "", 0)
QM_ROW(QLabel, labToolbarButtons, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "groupToolbar", 13, 94, 252, 20, 4, "Toolbar Buttons (drag to reorder):")
QM_ROW(QCheckBox, chkShowToolbar, QM_NO_EVENTS, QM_CHECKED(ShowToolbar),
       CheckBox, "groupToolbar", 13, 30, 200, 20, 5, "Show Toolbar", 0,
       "Show Toolbar\n\nShows the toolbar in the terminal window.")
QM_ROW(QCheckBox, chkShowToolbarButtonLabels, QM_NO_EVENTS, QM_CHECKED(ShowToolbarButtonLabels),
       CheckBox, "groupToolbar", 13, 62, 200, 20, 6, "Show Button Labels", 0,
       "Show Button Labels\n\nShows the labels of the toolbar buttons under their icons; without them, a button "
       "shows its label as its tooltip.")

// ---- page 4, "File Capture" ----
QM_MEMBER(QWidget, cvSettings, 4, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 1205, 9, 336, 484, 13)
QM_ROW(QGroupBox, GroupCaptureText, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$4", 5, 5, 326, 474, 0, "Capture File Options")
QM_ROW(QCheckBox, chkCaptureLocalEcho, QM_NO_EVENTS, QM_CHECKED(CaptureLocalEcho),
       CheckBox, "GroupCaptureText", 15, 217, 307, 20, 2, "Capture Transmit Data", 0,
       "Capture Transmit Data\n\nIf checked, the transmitted data will be captured in addition the received "
       "data.")
QM_ROW(QCheckBox, chkCaptureFileStaysOpen, QM_NO_EVENTS, QM_CHECKED(CaptureFileStaysOpen),
       CheckBox, "GroupCaptureText", 15, 263, 307, 20, 3, "Leave File open while capturing", 0,
       "Leave File open while capturing\n\nIf checked (default), Quillmar will maintain a lock on the capture "
       "file by leaving it open as long as capturing is in progress.\nIf unchecked, the file will be closed "
       "each time after writing to it, and reopened when new data arrives. This allows other applications to "
       "read the contents of the capture file while capturing is in progress.")
QM_ROW(QCheckBox, chkCaptureTimeStamp, QM_NO_EVENTS, QM_CHECKED(CaptureTimeStamp),
       CheckBox, "GroupCaptureText", 15, 88, 307, 20, 5, "Add timestamps to captured data", 0,
       "Add timestamps to captured data\n\nIf checked, received data will be prepended with a timestamp before "
       "being captured to the capture file. This occurs each time new data is available. Timestamps will only "
       "be added to captured data.")
QM_ROW(QCheckBox, chkCaptureWaitForTerminationStringString, QM_NO_EVENTS, QM_CHECKED(CaptureWaitForTerminationString),
       CheckBox, "GroupCaptureText", 15, 138, 259, 20, 6, "Wait for termination string", 0,
       "Wait for termination string\n\nIf checked, Quillmar will wait for the specified termination string "
       "before the received data is captured to the capture file. This is useful for datalogging equipment that "
       "terminate their data with specific characters such as CR+LF. Enabling this option will capture one line "
       "of data each time the termination string is received. This can be especially useful when timestamps are "
       "enabled.\n\nThis option has no effect when capturing in Hex format and 'Format Hexadecimal Data' is "
       "enabled.")
QM_ROW(QLabel, LabCaptureTerminationString, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupCaptureText", 33, 163, 177, 20, 7, "Termination String (Hex):", 0,
       QM_TIP_OF(txtCaptureTerminationString))
QM_ROW(HexField, txtCaptureTerminationString, QM_ON(KeyDown, txtNoOfSpaces_KeyDown), QM_HEX(CaptureTerminationString),
       HexField, "GroupCaptureText", 213, 162, 91, 22, 8, "", 0,
       "Termination String\n\nThis specifies the string with which Quillmar expects the received data to be "
       "terminated if waiting for termination string is enabled.")
QM_ROW(QLabel, labCaptureFormat, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupCaptureText", 15, 31, 109, 20, 9, "Capture Format:", 0, QM_TIP_OF(popCaptureFormat))
QM_ROW(QComboBox, popCaptureFormat, QM_NO_EVENTS, QM_ROW_INDEX(CaptureFormat),
       PopupMenu, "GroupCaptureText", 142, 31, 123, 20, 10, "", 0,
       "Capture Format\n\nData can be either captured in the following formats:\n- \"Raw\": received data is "
       "captured exactly as it is received\n- \"Hexadecimal\": received data is captured in hexadecimal "
       "format\n- \"Plain Text\": received data is processed using the \"Special Character Handling\" options "
       "before capturing to file.",
       "Raw Data|Hexadecimal|Plain Text", 0)
QM_ROW(QComboBox, popTimeStampFormat, QM_NO_EVENTS, QM_ROW_INDEX(CaptureTimeStampFormat),
       PopupMenu, "GroupCaptureText", 92, 113, 220, 20, 11, "", 0, QM_TIP_OF(popRXDataTimeStampFormat),
       QM_ITEMS_OF(popRXDataTimeStampFormat), 0)
QM_ROW(QLabel, labTimeStampFormat, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupCaptureText", 33, 108, 54, 20, 12, "Type:", 0, QM_TIP_OF(popRXDataTimeStampFormat))
QM_ROW(QCheckBox, chkCaptureAutostart, QM_NO_EVENTS, QM_CHECKED(CaptureAutostart),
       CheckBox, "GroupCaptureText", 15, 286, 307, 20, 13, "Autostart on open", 0,
       "Autostart on open\n\nIf enabled, capturing to text file is started automatically after the connection "
       "settings are loaded. The path to where the data is stored can be set via the field below.")
QM_ROW(NewBevelButton, btnCapturePath, QM_ON(Action, btnCapturePath_Action), QM_NO_VALUE,
       BevelButton, "GroupCaptureText", 299, 335, 22, 22, 14, "...", 0,
       "Capture File Location\n\nSpecifies the path to the folder where automatically started data capture "
       "files are stored.",
       "", 0, 0, 0, "Choose Capture File Location")
QM_ROW(QLineEdit, txtCapturePath, QM_NO_EVENTS, QM_TEXT(CapturePath),
       KeyField, "GroupCaptureText", 33, 335, 262, 22, 15, "", F::ReadOnly, QM_TIP_OF(btnCapturePath))
QM_ROW(QLabel, labCapturePath, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupCaptureText", 33, 309, 259, 20, 16, "Capture File Location:", 0, QM_TIP_OF(btnCapturePath))
QM_ROW(QLineEdit, txtCaptureFilename, QM_NO_EVENTS, QM_TEXT(CaptureAutoFilename),
       KeyField, "GroupCaptureText", 33, 443, 290, 22, 18, "Leave blank for default file name", F::CueText,
       "Auto Capture File Name\n\nSpecifies a custom file name auto capture files when \xe2\x80\x9c" "Append to "
       "auto capture file\xe2\x80\x9d is enabled. Leave this field blank to let Quillmar choose the default "
       "auto capture file name.\nWhen \xe2\x80\x9c" "Append to auto capture file\xe2\x80\x9d is disabled, Quillmar "
       "will choose the Auto Capture File Name automatically.")
QM_ROW(QLabel, labCaptureFilename, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupCaptureText", 33, 417, 259, 20, 19, "Auto Capture File Name:", 0, QM_TIP_OF(txtCaptureFilename))
QM_ROW(QCheckBox, chkCaptureFormatHexData, QM_NO_EVENTS, QM_CHECKED(CaptureFormatHexData),
       CheckBox, "GroupCaptureText", 33, 61, 259, 20, 20, "Format Hexadecimal Data", 0,
       "Format Hexadecimal Data\n\nIf checked, data captured in hexadecimal format will be formatted such that "
       "a line break is inserted after every 16 bytes.\nIf unchecked, data captured in hexadecimal will simply "
       "be written to the capture file without the insertion of any line breaks.\nNote that timestamps will "
       "force a line break regardless of this setting.")
QM_ROW(QCheckBox, chkRetainTerminationString, QM_NO_EVENTS, QM_CHECKED(CaptureRetainTerminationString),
       CheckBox, "GroupCaptureText", 33, 188, 241, 20, 21, "Retain termination string", 0,
       "Retain termination string\n\nIf checked, thermination string will be included in the captured data. If "
       "unchecked, the termination string will be omitted and not captured to file.")
QM_ROW(QCheckBox, chkCaptureLabelRXTX, QM_NO_EVENTS, QM_CHECKED(CaptureLabelRXTX),
       CheckBox, "GroupCaptureText", 15, 240, 246, 20, 22, "Add RX/TX Labels", 0,
       "Add RX/TX Labels\n\nIf enabled, received data will be labeled with a \"Received\" label in the capture "
       "file. If \"Capture Transmit Data\" is enabled, sent data will be labeled with \"Sent\" label.")
QM_ROW(QCheckBox, chkCaptureAppend, QM_NO_EVENTS, QM_CHECKED(CaptureAutoAppend),
       CheckBox, "GroupCaptureText", 15, 394, 307, 20, 17, "Append to auto capture file", 0,
       "Append to auto capture file\n\nIf disabled (default), a new auto capture file is created each time auto "
       "capture is started (i.e. each time the connection settings are loaded). A new auto capture file name "
       "will be timestamped with the time at which the file was created.\nIf this option is enabled and a "
       "capture file already exists, Quillmar will append new data to the existing file.\nIf this option is "
       "enabled and a capture file does not already exist, Quillmar will create one in the specified "
       "location.\nNOTE: This option should not be enabled for connection settings that are saved as default.")
QM_ROW(QCheckBox, chkAskForFilename, QM_NO_EVENTS, QM_CHECKED(CaptureAskForFilename),
       CheckBox, "GroupCaptureText", 33, 362, 259, 20, 23, "Prompt for File Name", 0,
       "Prompt for File Name\n\nIf checked, Quillmar will ask the user for a capture file name before the auto "
       "capture is started. If unchecked, Quillmar will use the default auto capture filename.")
QM_ROW(QPushButton, btnHelp, QM_ON(Action, btnHelp_Action), QM_NO_VALUE,
       PushButton, "", 164, 500, 80, 20, 14, "Help...")

// ---- page 2, "Data Handling" ----
QM_MEMBER(QWidget, cvSettings, 2, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", -378, 730, 336, 484, 15)
QM_ROW(QGroupBox, GroupSpecialHandling, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$2", 5, 5, 326, 470, 0, "Special Character Handling")
QM_ROW(QCheckBox, chkEnableBackspace, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(EnableBackspace),
       CheckBox, "GroupSpecialHandling", 15, 268, 307, 20, 0, "Handle BS and DEL Characters", 0,
       "Handle BS and DEL Characters\n\nIf checked, Backspace (BS, ASCII code 0x08) and Delete (DEL, ASCII "
       "0x7f) characters will be visually handled in ASCII View mode. When either character is received (or "
       "typed with local echo enabled) the previous character in the ASCII viewer is deleted.")
QM_ROW(QCheckBox, chkConvertNonPrint, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(ConvertNonPrint),
       CheckBox, "GroupSpecialHandling", 15, 291, 307, 20, 1, "Convert Non-printable Characters", 0,
       "Convert Non-printable Characters\n\nIf checked, non-printable characters (ASCII codes 0 to 31) will be "
       "displayed as a period character in ASCII View mode.")
QM_ROW(QCheckBox, chkBell, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(EnableBell),
       CheckBox, "GroupSpecialHandling", 15, 337, 307, 20, 2, "Handle Bell Character", 0,
       "Handle Bell Character\n\nIf checked, received bell characters (ASCII code 7) will play a beep.")
QM_ROW(QCheckBox, chkEOT, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(EnableEOT),
       CheckBox, "GroupSpecialHandling", 158, 175, 70, 20, 4, "EOT", 0,
       "Update Display on EOT (End of Transmission)\n\nEnabling this feature will prevent the display from "
       "updating until a EOT (ASCII code 4) character is received, at which time the display is updated with "
       "the contents from the receive buffer. \nIf Local Echo is enabled while this feature is enabled as well, "
       "locally echoed characters will cause the display to refresh immediately.")
QM_ROW(QCheckBox, chkFilterASCIIescapes, QM_ON(Action, requestDisplayRefresh),
       QM_CHECKED(FilterASCIIescapeSequences),
       CheckBox, "GroupSpecialHandling", 15, 130, 307, 20, 5, "Filter ANSI Escape Sequences", 0,
       "Filter ANSI Escape Sequences\n\nIf checked, ANSI Escape Sequences will be removed from the received "
       "data in ASCII view mode.")
QM_ROW(QCheckBox, chkLF, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(IgnoreLineFeed),
       CheckBox, "GroupSpecialHandling", 15, 360, 307, 20, 7, "Ignore Line Feed Character", 0,
       "Ignore Line Feed Character\n\nEnabling this feature will ignore received LF characters (ASCII code 10) "
       "and will prevent Quillmar from interpreting rogue LF characters as new line characters.\n\nNote: This "
       "option should not be enabled if \"Handle CR as real Carriage Return\" is enabled.")
QM_ROW(QCheckBox, chkFormatTABtext, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(FormatTABtext),
       CheckBox, "GroupSpecialHandling", 15, 28, 277, 20, 8, "Format TAB separated text", 0,
       "Format TAB separated text\n\nIf enabled, text will be aligned on a specified column width in plain text "
       "view by replacing received TAB characters with spaces. The column width can be specified in the field "
       "below.")
QM_ROW(QCheckBox, chkReplaceSpacesWithTAB, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(ReplaceSpacesWithTAB),
       CheckBox, "GroupSpecialHandling", 15, 79, 295, 20, 9, "Replace consecutive spaces with TAB", 0,
       "Replace Consecutive Spaces with TAB\n\nIf checked, consecutive space characters will be replaced by "
       "single TAB characters. The minimum number of consecutive spaces required for replacement can be "
       "specified below.")
QM_ROW(NumberField, txtFormatTABtextColumnWidth, QM_ON(KeyDown, txtFormatTABtextColumnWidth_KeyDown),
       QM_WHOLE(FormatTABtextColumnWidth),
       NumberField, "GroupSpecialHandling", 217, 49, 40, 22, 10, "", 0,
       "Column Width\n\nSpecifies the column width on which to align TAB separated text.")
QM_ROW(QLabel, LabColumnWidth, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSpecialHandling", 42, 49, 166, 20, 11, "Column width:", 0,
       "Format TAB separated text\n\nIf enabled, text will be aligned on a specified column width in plain text "
       "view by replacing received TAB characters with spaces. The column width can be specified in the field "
       "to the right.")
QM_ROW(NumberField, txtReplaceSpacesWithTABthreshold, QM_ON(KeyDown, txtFormatTABtextColumnWidth_KeyDown),
       QM_WHOLE(ReplaceSpacesWithTABthreshold),
       NumberField, "GroupSpecialHandling", 217, 100, 40, 22, 12, "", 0,
       "Min. number of spaces\n\nSpecifies the smallest number of consecutive spaces that are replaced by one "
       "TAB character.\n\nMinimum Value: 0\nMaximum Value: 32")
QM_ROW(QLabel, LabMinSpaces, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSpecialHandling", 42, 100, 166, 20, 13, "Min. number of spaces:", 0,
       QM_TIP_OF(txtReplaceSpacesWithTABthreshold))
QM_ROW(QCheckBox, chkRemoveHighBit, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(RemoveHighBit),
       CheckBox, "GroupSpecialHandling", 15, 314, 303, 20, 14, "Remove High Bit from 8-bit Characters", 0,
       "Remove High Bit from 8-bit Characters\n\nIf checked, all received characters will be displayed in ASCII "
       "View mode using only the lower 7 bits.")
QM_ROW(QLabel, labTextEncoding, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSpecialHandling", 15, 436, 113, 20, 15, "Text Encoding:", 0, QM_TIP_OF(popTextEncoding))
QM_ROW(QComboBox, popTextEncoding, QM_ON(Change, requestDisplayRefresh), QM_BY(setTextEncoding, getTextEncoding),
       PopupMenu, "GroupSpecialHandling", 132, 437, 180, 20, 16, "", 0,
       "Text Encoding\n\nSets the text encoding used to render the text in the plain text display.")
QM_ROW(QCheckBox, chkCR, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(CombineCR),
       CheckBox, "GroupSpecialHandling", 15, 383, 303, 20, 17, "Combine contiguous Carriage Returns", 0,
       "Combine contiguous Carriage Returns\n\nEnabling this feature will combine contiguous received CR "
       "characters (ASCII code 13) into a single CR and prevent Quillmar from displaying multiple new line "
       "characters.")
QM_ROW(QCheckBox, chkUseRealCR, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(UseRealCR),
       CheckBox, "GroupSpecialHandling", 15, 406, 307, 20, 18, "Handle CR as real Carriage Return", 0,
       "Handle CR as real Carriage Return\n\nInstead of interpreting CR as a new line character, Quillmar will "
       "instead move the insertion point to be beginning of the current line and overwrite the existing line "
       "with newly received characters.\n\nNote: \"Ignore Line Feed Characters\" should be disabled if this "
       "option is enabled")
QM_ROW(QLabel, labClearDisplay, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSpecialHandling", 15, 153, 131, 20, 21, "Clear Display on:", 0,
       "Clear Display on FF (Form Feed)\n\nIf checked, the reception of a FF character (ASCII code 12) will "
       "clear previously received characters from the receive buffer and thus clear the screen.\n\nClear "
       "Display on ESC[2J (ESC CLEAR)\n\nIf checked, the reception of a ESC[2J sequence will clear previously "
       "received characters from the receive buffer and thus clear the screen.\nThe \"Filter ANSI Escape "
       "Sequences\" will not remove any ESC[2J sequences if this setting is enabled.")
QM_ROW(QCheckBox, chkFF, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(EnableFormFeed),
       CheckBox, "GroupSpecialHandling", 158, 153, 70, 20, 22, "FF", 0,
       "Clear Display on Form Feed\n\nIf checked, the reception of a FF character (ASCII code 12) will clear "
       "previously received characters from the receive buffer and thus clear the screen.")
QM_ROW(QCheckBox, chkEscClear, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(HandleEscClear),
       CheckBox, "GroupSpecialHandling", 223, 153, 90, 20, 23, "ESC[2J", 0,
       "Clear Display on ESC CLEAR\n\nIf checked, the reception of a ESC[2J sequence will clear previously "
       "received characters from the receive buffer and thus clear the screen.\nThe \"Filter ANSI Escape "
       "Sequences\" will not remove any ESC[2J sequences if this setting is enabled.")
QM_ROW(QLabel, labClearDisplay1, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSpecialHandling", 15, 175, 131, 20, 24, "Update Display on:", 0,
       "Update Display on EOT (End Of Transmission)\n\nEnabling this feature will prevent the display from "
       "updating until a EOT (ASCII code 4) character is received, at which time the display is updated with "
       "the contents from the receive buffer. \nIf Local Echo is enabled while this feature is enabled as well, "
       "locally echoed characters will cause the display to refresh immediately.\n\n Update Display on ESC[;F "
       "(ESC END)\n\nEnabling this feature will prevent the display from updating until an ESC[;F sequence is "
       "received, at which time the display is updated with the contents from the receive buffer. \nIf Local "
       "Echo is enabled while this feature is enabled as well, locally echoed characters will cause the display "
       "to refresh immediately.\nThe \"Filter ANSI Escape Sequences\" will not remove any ESC[;F sequences if "
       "this setting is enabled.")
QM_ROW(QCheckBox, chkEscEnd, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(HandleEscEnd),
       CheckBox, "GroupSpecialHandling", 223, 175, 90, 20, 25, "ESC[;F", 0,
       "Update Display on ESC[;F (ESC END)\n\nEnabling this feature will prevent the display from updating "
       "until an ESC[;F sequence is received, at which time the display is updated with the contents from the "
       "receive buffer. \nIf Local Echo is enabled while this feature is enabled as well, locally echoed "
       "characters will cause the display to refresh immediately.\nThe \"Filter ANSI Escape Sequences\" will "
       "not remove any ESC[;F sequences if this setting is enabled.")
QM_ROW(QCheckBox, chkConvertESCD, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(ConvertESCD),
       CheckBox, "GroupSpecialHandling", 15, 245, 307, 20, 26, "Convert ESC[#D to Backspaces", 0,
       "Convert ESC[#D to Backspaces\n\nIf checked, received ESC[#D escape sequences will be converted the "
       "corresponding number (#) of Backspace (BS, ASCII code 0x08) characters. It is recommended to also "
       "enable \"Handle BS and DEL Characters\" if this option is enabled.\nThe \"Filter ANSI Escape "
       "Sequences\" will not remove any ESC[#D sequences if this setting is enabled.")
QM_ROW(QCheckBox, chkETX, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(EnableETX),
       CheckBox, "GroupSpecialHandling", 158, 197, 70, 20, 27, "ETX", 0,
       "Home Display on ETX (End Of Text)\n\nEnabling this feature will home the display (scrolling it to the "
       "very top) when an ETX (ASCII code 3) character is received.")
QM_ROW(QLabel, labHomeDisplay, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupSpecialHandling", 15, 197, 131, 20, 28, "Home Display on:", 0,
       "Home Display on ETX (End Of Text)\n\nEnabling this feature will home the display (scrolling it to the "
       "very top) when an ETX (ASCII code 3) character is received.\n\nHome Display on ESC[;H (ESC "
       "HOME)\n\nEnabling this feature will home the display (scrolling it to the very top) when an ESC[;H "
       "sequence is received.\nThe \"Filter ANSI Escape Sequences\" will not remove any ESC[;H sequences if "
       "this setting is enabled.")
QM_ROW(QCheckBox, chkEscHome, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(HandleEscHome),
       CheckBox, "GroupSpecialHandling", 223, 197, 90, 20, 29, "ESC[;H", 0,
       "Home Display on ESC[;H (ESC HOME)\n\nEnabling this feature will home the display (scrolling it to the "
       "very top) when an ESC[;H sequence is received.\nThe \"Filter ANSI Escape Sequences\" will not remove "
       "any ESC[;H sequences if this setting is enabled.")
QM_ROW(QCheckBox, chkHandleANSIFormatting, QM_ON(Action, requestDisplayRefresh), QM_CHECKED(HandleANSIFormatting),
       CheckBox, "GroupSpecialHandling", 15, 222, 307, 20, 30, "Handle ANSI formatting sequences *", 0,
       "Handle ANSI formatting sequences\n\nIf checked, ANSI text formatting for plain text view is enabled. A "
       "limited subset of ANSI sequences, such as text coloring, bold, italic, and underline formatting are "
       "supported\nThe \"Filter ANSI Escape Sequences\" will not remove any ANSI formatting sequences if this "
       "setting is enabled.\n\nNOTE: This feature is very CPU intensive. It is highly recommended to enable the "
       "'Direct RX update of text display' option under 'Receive Options' when enabling this feature. It is "
       "also recommended to keep the receive buffer size small (10,000 bytes or less) when this feature is "
       "enabled.")

// ---- page 7, "Macros" ----
QM_MEMBER(QWidget, cvSettings, 7, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 159, 730, 336, 484, 16)
QM_ROW(QGroupBox, GroupTXMacros, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$7", 5, 6, 326, 469, 0, "Transmit Macro Options")
QM_ROW(QComboBox, popAutoStartTxMacro, QM_ON(Change, requestDisplayRefresh), QM_MACRO_CHOICE(AutoRunMacro),
       PopupMenu, "GroupTXMacros", 38, 327, 283, 20, 0, "", 0,
       "Automatically run macro on open\n\nRuns the selected macro automatically when the terminal opens. If "
       "the port is currently closed, the macro will be paused until the port opens.")
QM_ROW(QLabel, labAutoStartTxMacro, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTXMacros", 15, 300, 297, 20, 1, "Automatically run macro on open:", 0,
       QM_TIP_OF(popAutoStartTxMacro))
QM_ROW(QLabel, labAutoPrefixTxMacro, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTXMacros", 15, 359, 297, 20, 2, "Prefix all transmitted data with macro:", 0,
       QM_TIP_OF(popAutoPrefixTxMacro))
QM_ROW(QComboBox, popAutoPrefixTxMacro, QM_ON(Change, requestDisplayRefresh), QM_MACRO_CHOICE(AutoPrefixMacro),
       PopupMenu, "GroupTXMacros", 38, 386, 283, 20, 3, "", 0,
       "Prefix all transmitted data with macro:\n\nAutomatically prefixes all the transmitted data with the "
       "selected macro.")
QM_ROW(QComboBox, popAutoPostfixTxMacro, QM_ON(Change, requestDisplayRefresh), QM_MACRO_CHOICE(AutoPostfixMacro),
       PopupMenu, "GroupTXMacros", 38, 445, 283, 20, 4, "", 0,
       "Postfix all transmitted data with macro:\n\nAutomatically postfixes all the transmitted data with the "
       "selected macro.")
QM_ROW(QLabel, labAutoPostfixTxMacro, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTXMacros", 15, 418, 297, 20, 5, "Postfix all transmitted data with macro:", 0,
       QM_TIP_OF(popAutoPostfixTxMacro))
QM_ROW(OptionsList, lTxMacros, QM_ON(MouseDown, lTxMacros_MouseDown)
       QM_ON(CellBackgroundPaint, lTxMacros_CellBackgroundPaint) QM_ON(KeyDown, lKeywords_KeyDown)
       QM_ON(Open, lTxMacros_Open) QM_ON(HeaderBackgroundPaint, lTxMacros_HeaderBackgroundPaint),
       QM_FILLED_BY(UpdateMacrosList),
       ListBox, "GroupTXMacros", 15, 56, 305, 205, 6, "Macro", 0, "", "*", 1)
QM_ROW(QLabel, labTxMacros, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "GroupTXMacros", 15, 32, 296, 20, 7, "Available Transmit Macros")
QM_ROW(NewBevelButton, btnManageMacros, QM_ON(Action, btnManageMacros_Action), QM_NO_VALUE,
       BevelButton, "GroupTXMacros", 15, 266, 170, 22, 8, "Manage Macros...", 0,
       "Manage Macros...\n\nOpens the Macros window.",
       "", 0)

// ---- page 6, "Forwarding" ----
QM_MEMBER(QWidget, cvSettings, 6, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 521, -512, 336, 484, 17)
QM_ROW(QGroupBox, grpForwarding, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$6", 5, 5, 327, 295, 0, "Data Forwarding")
QM_ROW(QLabel, labMode1, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "grpForwarding", 16, 29, 296, 20, 0, "Forward RX/TX data to other terminals:", 0, QM_TIP_OF(lTerminals))
QM_ROW(OptionsList, lTerminals, QM_ON(MouseDown, lTerminals_MouseDown)
       QM_ON(CellBackgroundPaint, lTxMacros_CellBackgroundPaint) QM_ON(KeyDown, lKeywords_KeyDown)
       QM_ON(Open, lTerminals_Open) QM_ON(HeaderBackgroundPaint, lTxMacros_HeaderBackgroundPaint),
       QM_BY(setForwarding, getForwarding),
       ListBox, "grpForwarding", 16, 86, 305, 177, 1, "R|T|Destination Terminal|R|T", F::MultiSelect | F::Reorder,
       "Forward RX/TX data to other terminals\n\nQuillmar will send all received and/or transmitted raw data to "
       "the Quillmar windows listed in this list, provided that they are currently open and that their ports "
       "are connected.\nThe left 2 columns allow the selection of the data source (Receive or Transmit data (R "
       "or T)).\nThe right 2 columns allow the selection of the destination for the data at the other terminal "
       "(Receive or Transmit (R or T)).",
       "20,20,*,20,20", 5, 0, 0, "Forwarding Terminals")
QM_ROW(NewBevelButton, btnDeleteTerm, QM_ON(Action, btnDeleteTerm_Action), QM_NO_VALUE,
       BevelButton, "grpForwarding", 85, 269, 64, 22, 3, "Delete", F::Disabled,
       "Delete\n\nDeletes the currently selected window from the list.",
       "", 0)
QM_ROW(NewBevelButton, btnAddTerm, QM_ON(MouseDown, btnAddTerm_MouseDown)
       QM_ON(MenuSelected, btnAddTerm_MenuSelected), QM_NO_VALUE,
       BevelButton, "grpForwarding", 16, 269, 64, 22, 2, "Add...", 0,
       "Add...\n\nOpens a popup menu with availlable Quillmar windows and adds the selected window to the list. "
       "If a row in the list is currently selected, the new window will be added above the selected row. If no "
       "row is currently selected, the new window is added at the bottom of the list.",
       "", 1)
QM_ROW(QCheckBox, chkOpenForwardPorts, QM_NO_EVENTS, QM_CHECKED(OpenForwardPorts),
       CheckBox, "grpForwarding", 161, 271, 160, 20, 4, "Open other ports", 0,
       "Open other ports\n\nIf checked, Quillmar will attempt to open the port on the other terminals, should "
       "they be closed, before forwarding any data to them.\nIf unchecked, Quillmar will not forward any data "
       "to other terminals whose ports are not open.")
QM_ROW(QLabel, labSource, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "grpForwarding", 16, 61, 64, 20, 5, "Source", F::SmallFont)
QM_ROW(QLabel, labDestination, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "grpForwarding", 231, 61, 90, 20, 6, "Destination", F::SmallFont | F::AlignRight)
QM_ROW(QLabel, labDirection, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "grpForwarding", 137, 61, 64, 20, 7, "<->", F::SmallFont | F::AlignCenter)

// ---- page 11, "Advanced" ----
QM_MEMBER(QWidget, cvSettings, 11, QM_NO_EVENTS, QM_NO_VALUE,
       Page, "", 159, -512, 336, 484, 18)
QM_ROW(QGroupBox, grpAdvanced, QM_NO_EVENTS, QM_NO_VALUE,
       GroupBox, "cvSettings$11", 5, 5, 327, 295, 0, "Advanced Settings")
QM_ROW(QCheckBox, chkCaptureStartTriggerEnable, QM_NO_EVENTS, QM_CHECKED(CaptureStartTriggerEnable),
       CheckBox, "grpAdvanced", 14, 31, 298, 20, 0, "Enable Capture Start Trigger")
QM_ROW(QLabel, labCaptureStartTrigger, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "grpAdvanced", 37, 53, 60, 20, 1, "Trigger:")
QM_ROW(QLineEdit, txtCaptureStartTrigger, QM_NO_EVENTS, QM_BYTES(CaptureStartTrigger),
       KeyField, "grpAdvanced", 98, 51, 214, 22, 2)
QM_ROW(QCheckBox, chkCaptureStopTriggerEnable, QM_NO_EVENTS, QM_CHECKED(CaptureStopTriggerEnable),
       CheckBox, "grpAdvanced", 14, 78, 298, 20, 3, "Enable Capture Stop Trigger")
QM_ROW(QLabel, labCaptureStopTrigger, QM_NO_EVENTS, QM_NO_VALUE,
       Label, "grpAdvanced", 37, 100, 60, 20, 4, "Trigger:")
QM_ROW(QLineEdit, txtCaptureStopTrigger, QM_NO_EVENTS, QM_BYTES(CaptureStopTrigger),
       KeyField, "grpAdvanced", 98, 98, 214, 22, 5)
// clang-format on

#ifdef QM_CONNOPT_TABLE_ALONE
#undef QM_ROW
#undef QM_ARRAY
#undef QM_MEMBER
#undef QM_CONNOPT_TABLE_ALONE
#endif
