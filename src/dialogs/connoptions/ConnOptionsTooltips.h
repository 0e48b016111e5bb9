// The tooltips of the connection options dialog's rows: a title line, an empty line and the
// body, lines separated by the platform's line end. A label and the field beside it share one
// text. Only ConnOptionsLayout.cpp includes this.
#pragma once

namespace connopt_tips {

// constexpr makes the pointer itself const, so a name at namespace scope has internal linkage and
// the header can be included without duplicate definitions. The characters are string literals
// that live as long as the program: code may keep the pointer, but must neither free it nor write
// through it.
constexpr const char* kPort = "Port\n\nThe name of the serial port to be used for the connection.";
constexpr const char* kBaud = "Baudrate\n\nConnection Baudrate.";
constexpr const char* kDataBits = "Data Bits\n\nNumber of data bits per transmitted character.";
constexpr const char* kParity = "Parity\n\nParity type to be used.";
constexpr const char* kStopBits = "Stop Bits\n\nNumber of stop bits per transmitted character.";
// The main Enter key's text. The number pad's Enter key has its own wording in
// kNumPadEnterKeyEmulationTip, so a change to how one key is described does not carry over to the
// other.
constexpr const char* kEnterKey = "Enter Key Emulation\n\nDefines what character(s) to send when the Enter key is pressed.";
// The count that kReplaceTABTip calls "specified below". This direction is keyboard to port, TAB
// into spaces; kMinSpaces and kReplaceSpacesWithTABTip describe the opposite replacement, spaces
// into TAB.
constexpr const char* kSpaces = "No. of spaces\n\nSpecifies the number of spaces with which to replace TAB key presses.";
// "Selected above" ties this text to the position of the Enter key choice. If the rows are
// rearranged, the wording has to follow. The inner quotes are escaped because the literal itself
// is delimited by double quotes.
constexpr const char* kCustomSequence =
    "Custom Sequence\n\nThis defines the custom character sequence to be sent if \"Custom\" is selected above.";
// Adjacent literals are joined before compilation proper, with nothing inserted between them, so
// each piece has to carry its own trailing space or line break. The quoted maximum is 2^31 - 1,
// the largest signed 32-bit value, which is one less than 2 GB. The limits are plain text here and
// enforce nothing.
constexpr const char* kRXBuffer =
    "Receive Buffer Size\n\nThe receive buffer is limited to the number of characters specified by this value.\n\n"
    "Minimum Value: 1 (1 Byte)\nMaximum Value: 2,147,483,647 (2 GB) or the amount of memory available on the current "
    "system, whichever is less.";
// Three choices are explained, and they get their format from two places: the first two follow the
// preferences, while the third is fixed. Seven milliseconds after five past nine reads
// 09:05:00.007 in that fixed format, with three digits after the point.
constexpr const char* kStampType =
    "Timestamp Type\n\nDate and Time:\n- Current date and time. The format is per the preferences setting.\n\n"
    "Time only:\n- Current time only. The format is per the preferences setting.\n\n"
    "Time + Milliseconds\n- Time with millisecond resolution. Format: HH:MM:SS.sss";
// The Ctrl+Tab hint is needed because a plain TAB in a dialog normally moves the focus to the next
// control instead of entering a character.
constexpr const char* kSeparator =
    "Timestamp Separator\n\nSpecifies the character(s) used to separate the timestamps form the data in the received "
    "data.\n\nNOTE: Press Ctrl+Tab to use TAB in your timestamp separator.";
// The same words as kCaptureTermination, but kept as a separate constant for the timestamp row. An
// edit meant for both the display and the capture side has to be made twice. Here the string is
// something looked for in received data; in kTerminationString it is something added to sent data.
constexpr const char* kStampTermination =
    "Termination String\n\nThis specifies the string with which Quillmar expects the received data to be terminated if "
    "waiting for termination string is enabled.";
// The maximum is 10000 ms, or ten seconds per character. kTXCharDelayTip holds the same text with
// one more line break at its end, so a changed limit has to be written in both.
constexpr const char* kCharDelay =
    "Character Delay\n\nSpecifies the transmit delay between characters, in milliseconds.\n\nMaximum value: 10000";
// Pairs with kTXPacketDelayTip, which differs by a final line break. The delay counts between
// packets, so its effect depends on the size described in kPacketSize: the smaller the packets,
// the more pauses a given amount of data gets.
constexpr const char* kPacketDelay =
    "Packet Delay\n\nSpecifies the transmit delay between packets, in milliseconds.\n\nMaximum value: 10000";
// These characters decide where the line delay falls. Whether one of them is enough or all of them
// are needed is the choice explained in kTXLineDelayMatchAllTip.
constexpr const char* kDelayChars =
    "Delay Characters\n\nIf enabled, the line delay is added after the characters specified here.";
// The maximum, 1,048,576, is 1024 * 1024 bytes. The size is an upper bound, not a fixed length:
// with a value of 1000, a file of 2500 bytes is divided into packets of 1000, 1000 and 500.
// kTXPacketDelayEnabledTip refers to this row by its title, so the two have to be renamed
// together.
constexpr const char* kPacketSize =
    "Transmit Packet Size\n\nDetermines how many bytes maximum are passed to the serial transmit buffer at any time. "
    "Large amounts of data, such as when files are being sent, are divided into packets of the specified value before "
    "being passed to the transmit buffer.\n\nMinimum Value: 1 (1 Byte)\nMaximum Value: 1,048,576 (1 MB)";
// Zero is a special value that means waiting without end, not skipping the wait.
// kWaitForRemoteEchoTip repeats this rule and names this setting, so both texts must change if the
// meaning of zero does.
constexpr const char* kEchoTimeout =
    "Remote Echo Timeout\n\nSpecifies the amount of time (in milliseconds) to wait for a remote echo before "
    "transmitting the next character. Set this value to 0 to wait indefinitely.\n\nMaximum value: 10000";
// Shares its title with kStampTermination and kCaptureTermination but concerns the opposite
// direction: this string is appended to outgoing data, while the other two describe a string
// expected in incoming data. kTerminateSendStringTip explains the option that switches it on.
constexpr const char* kTerminationString =
    "Termination String\n\nIf enabled, this String is automatically appended when sending data from 'Send String' "
    "windows.";
// The delay runs from the moment the port is found again, not from the moment it was lost. With
// 500, a device that is away for three seconds is reopened about 3.5 seconds after it vanished.
// kAutoReconnectTip describes the option that uses the value.
constexpr const char* kReconnectDelay =
    "Reconnect Delay (ms):\t\n\nDetermines the delay between port rediscovery and attempting to re-open the port.\n\n"
    "Minimum Value: 0\nMaximum Value: 10,000";
// Text color, background color and font are described as applying to the same set of fields: the
// main window, the input line and the Send String window. Should that set change, kBackgroundColor
// and kFont need the same edit.
constexpr const char* kTextColor =
    "Text Color\n\nSets the color of the text in all plain text fields, such as the main window, the input line (in "
    "Line Mode), as well as the Send String window.";
constexpr const char* kBackgroundColor =
    "Background Color\n\nSets the background color of all plain text fields, such as the main window, the input line "
    "(in Line Mode), as well as the Send String window.";
constexpr const char* kFont =
    "Font\n\nSets the font of the text in all plain text fields, such as the main window, the input line (in Line "
    "Mode), as well as the Send String window.";
// Font size is split in two, unlike the font itself: this one covers the main display, and
// kInputSize covers the input line and the Send String window. kFont covers all of them.
constexpr const char* kTerminalSize = "Font Size, Terminal\n\nSets the font size of the text in the main plain text display.";
constexpr const char* kInputSize =
    "Font Size, Input Fields\n\nSets the font size of the text in the input line (in Line Mode) as well as the Send "
    "String window.";
// The option depends on another one, which the text names by its label and by the heading it
// stands under. Renaming either in the dialog makes the note point to something the user cannot
// find.
constexpr const char* kLocalEcho =
    "Colorize Local Echo\n\nI checked, local echo text will be colorized using an alternate text color, selected here. "
    "\nNOTE: 'Handle ANSI formatting sequences' under 'Special Character Handling' must be enabled in order for the "
    "alternate color to be applied.";
// The hex display has its own font and size, here and in kHexSize, apart from the plain text
// settings. Fixed-width characters matter there because they keep the columns of bytes lined up
// from row to row.
constexpr const char* kHexFont =
    "Font\n\nSets the font of the text in the main hex display. It is recommended to use a mono spaced font for the "
    "hext display.";
constexpr const char* kHexSize = "Size\n\nSets the font size of the text in the main hex display.";
// Capture counterpart of kStampTermination, with identical wording.
// kCaptureWaitForTerminationStringStringTip describes the option that has to be on before this
// string matters.
constexpr const char* kCaptureTermination =
    "Termination String\n\nThis specifies the string with which Quillmar expects the received data to be terminated if "
    "waiting for termination string is enabled.";
// The three formats differ in whether the special character options take part: "Raw" leaves the
// data as received, while "Plain Text" runs it through those options first. What the user sets for
// the display can therefore change the contents of a plain text capture.
constexpr const char* kCaptureFormat =
    "Capture Format\n\nData can be either captured in the following formats:\n- \"Raw\": received data is captured "
    "exactly as it is received\n- \"Hexadecimal\": received data is captured in hexadecimal format\n- \"Plain Text\": "
    "received data is processed using the \"Special Character Handling\" options before capturing to file.";
constexpr const char* kCapturePath =
    "Capture File Location\n\nSpecifies the path to the folder where automatically started data capture files are "
    "stored.";
// The curly quotes are written as UTF-8 bytes, so the text has to be decoded as UTF-8 to show
// them. The literal is closed after \x9c because a hex escape takes in every hex digit that
// follows, and the A of "Append" is one: joined, it would be read as \x9cA. After \x9d comes a
// space, which ends the escape by itself, so no break is needed there.
constexpr const char* kCaptureFilename =
    "Auto Capture File Name\n\nSpecifies a custom file name auto capture files when \xe2\x80\x9c" "Append to auto "
    "capture file\xe2\x80\x9d is enabled. Leave this field blank to let Quillmar choose the default auto capture file "
    "name.\nWhen \xe2\x80\x9c" "Append to auto capture file\xe2\x80\x9d is disabled, Quillmar will choose the Auto "
    "Capture File Name automatically.";
// The value is a threshold for a run of spaces. With 4, a run of six becomes one TAB and a run of
// three stays as it is. The number of spaces in the run is not kept, as one TAB stands for the
// whole run.
constexpr const char* kMinSpaces =
    "Min. number of spaces\n\nSpecifies the smallest number of consecutive spaces that are replaced by one TAB "
    "character.\n\nMinimum Value: 0\nMaximum Value: 32";
constexpr const char* kTextEncoding = "Text Encoding\n\nSets the text encoding used to render the text in the plain text display.";
// A closed port does not cancel the macro: the text promises that it waits in a paused state and
// goes on when the port opens. That makes the option usable without kAutoConnectTip's option being
// on.
constexpr const char* kAutoStart =
    "Automatically run macro on open\n\nRuns the selected macro automatically when the terminal opens. If the port is "
    "currently closed, the macro will be paused until the port opens.";
constexpr const char* kPrefix =
    "Prefix all transmitted data with macro:\n\nAutomatically prefixes all the transmitted data with the selected macro.";
constexpr const char* kPostfix =
    "Postfix all transmitted data with macro:\n\nAutomatically postfixes all the transmitted data with the selected "
    "macro.";
// The four columns are read as two pairs, the source on the left and the destination on the right.
// R on the left with T on the right means that data received here is handed to the other terminal
// as data to transmit. The explanation relies on this column order, so moving columns in the list
// calls for a new text.
constexpr const char* kForward =
    "Forward RX/TX data to other terminals\n\nQuillmar will send all received and/or transmitted raw data to the "
    "Quillmar windows listed in this list, provided that they are currently open and that their ports are connected.\n"
    "The left 2 columns allow the selection of the data source (Receive or Transmit data (R or T)).\nThe right 2 "
    "columns allow the selection of the destination for the data at the other terminal (Receive or Transmit (R or T)).";
// The value is an interval, so a smaller number means more work: 100 gives about ten polls a
// second, the minimum of 10 about a hundred, and the maximum of 10,000 one every ten seconds.
// kRefreshFieldTip carries nearly the same text, and a new default or limit has to be entered in
// both.
constexpr const char* kRefreshLabelTip =
    "Port/GUI Refresh Interval (ms)\n\nDetermines how frequenlty the port is being polled for new data and the GUI is "
    "refreshed. The default of 100 should be adequate for most users. \nIncreasing this value where timing is not "
    "critical can help with CPU power consumption on older systems or battery powered platforms.\n"
    "Conversely, this value can be lowered if faster polling is required (e.g. for timing critical data logging use "
    "cases with millisecond-resolution timestamps). NOTE: lowering the refresh interval will increase the CPU load.\n\n"
    "Minimum Value: 10\nMaximum Value: 10,000";
// Differs from kRefreshLabelTip in one phrase: the example speaks of relative timestamps here and
// of millisecond-resolution timestamps there. The two are separate literals, so neither follows an
// edit of the other.
constexpr const char* kRefreshFieldTip =
    "Port/GUI Refresh Interval (ms)\n\nDetermines how frequenlty the port is being polled for new data and the GUI is "
    "refreshed. The default of 100 should be adequate for most users. \nIncreasing this value where timing is not "
    "critical can help with CPU power consumption on older systems or battery powered platforms.\n"
    "Conversely, this value can be lowered if faster polling is required (e.g. for timing critical data logging use "
    "cases with relative timestamps). NOTE: lowering the refresh interval will increase the CPU load.\n\n"
    "Minimum Value: 10\nMaximum Value: 10,000";
constexpr const char* kFlowControlTip = "Flow Control\n\nDetermines the type of flow control.";
// The numbers in these names go with fixed choices: 0 is CTS, 1 is DTR and 2 is XON/XOFF. The
// first two use hardware lines, while the third uses characters sent within the data stream.
constexpr const char* kFlowControl0Tip = "CTS - Clear To Send\n\nEnables CTS Flow Control.";
constexpr const char* kFlowControl1Tip = "DTR - Data Terminal Ready\n\nEnables DTR Flow Control.";
constexpr const char* kFlowControl2Tip = "XON\n\nEnables XON/XOFF Flow Control.";
constexpr const char* kRescanTip = "Re-Scan Serial Ports\n\nRe-acquires the list of available serial ports.";
// The general text for both lines; kRadioDTRTip and kRadioRTSTip give the version for one line
// each. The restriction exists because a line in use for flow control is driven by the handshake,
// which leaves no room for a fixed initial state.
constexpr const char* kDefaultStatesTip =
    "Initial Line States when Port opens.\n\nDetermines the state of the status lines when the port is opened. Note "
    "that this only has an effect when the respective hardware flow control is disabled.";
constexpr const char* kRadioDTRTip =
    "DTR line state when Port opens.\n\nDetermines the state of the DTR status line when the port is opened. Note "
    "that this only has an effect when the DTR flow control is disabled.";
// The text names CTS flow control although the line is RTS. The two belong together: in hardware
// handshaking RTS is the output and CTS the input of the same pair. DTR, in kRadioDTRTip, is tied
// to flow control of its own name.
constexpr const char* kRadioRTSTip =
    "RTS line state when Port opens.\n\nDetermines the state of the RTS status line when the port is opened. Note "
    "that this only has an effect when the CTS flow control is disabled.";
// "Software supported" is about who does the halting, not about XON/XOFF: the text lists CTS among
// the conditions as well. When on, the program holds back data in its own buffer; when off, the
// driver reacts, which the text recommends where timing is critical.
constexpr const char* kUseSoftwareSupportedFlowControlTip =
    "Software Supported Flow Control\n\nIf enabled, Quillmar actively halts data transmission of data (by buffering "
    "transmit data locally instead of passing it on to the serial port transmit buffer) when flow control conditions "
    "are detected (such as CTS being off or XOFF being active). This is the recommended setting for most use cases.\n"
    "To let the serial port driver handle flow control instead, disable this option. This is the recommended setting "
    "for use cases where flow control timing is critical.";
// The two settings decide what happens to a key pressed during a halt. On, the key is dropped with
// a beep and is not sent later; off, it is kept in the transmit buffer and goes out once flow
// resumes.
constexpr const char* kBlockKeystrokesWhileFlowHaltedTip =
    "Block Keystrokes while flow is halted\n\nIf enabled, keystrokes are blocked while transmit data flow is halted "
    "due to a flow control condition, and a beep is played instead to alert the user that keypresses are not "
    "currently being transmitted.\nDisable this option to allow keystrokes while data flow is halted. Keystrokes will "
    "be buffered in the transmit data buffer and sent to the serial port once data flow resumes.";
constexpr const char* kModeTip = "Terminal Mode\n\nSets the operating mode of the terminal.";
// Mode 0 is raw and mode 1 is line mode. Texts elsewhere that mention the input line or the
// command history, such as kInputSize and kSaveTXHistoryTip, apply to line mode.
constexpr const char* kMode0Tip = "Raw Mode\n\nSends each pressed key as it is typed.";
constexpr const char* kMode1Tip =
    "Line Mode\n\nTyped characters are added to a send buffer. The contents of the send buffer (i.e. one line of "
    "text) are sent when the enter key is pressed.\nLine Mode supports History. I.e. the up and down arrow keys can "
    "be used to send previously typed lines.";
constexpr const char* kEchoTip =
    "Local Echo\n\nIf checked, locally entered data will be echoed in the terminal window.";
constexpr const char* kReplaceTABTip =
    "Replace TAB key with spaces\n\nIf checked, replaces TAB key presses with the number of spaces specified below.";
// The history goes into the connection settings themselves, so typed commands travel with a saved
// settings file to whoever loads it.
constexpr const char* kSaveTXHistoryTip =
    "Save History\n\nIf checked, the history of commands entered in Line Mode will be saved as part of the "
    "connections settings. When such settings are loaded, the command history will be restored.";
// This text and kNumPadEnterKeyEmulation2Tip differ just in the capital P of the title, so a
// search for one spelling will miss the other.
constexpr const char* kNumPadEnterKeyEmulationTip =
    "NumPad Enter Emulation\n\nDefines what character(s) to send when the Enter key on the number pad is pressed.";
constexpr const char* kNumPadCustomSequenceTip =
    "NumPad Enter Emulation\n\nDefines what character(s) to send when the Enter key is pressed.";
constexpr const char* kNumPadEnterKeyEmulation2Tip =
    "Numpad Enter Emulation\n\nDefines what character(s) to send when the Enter key on the number pad is pressed.";
// "The list above" refers to the list of formats by its place in the dialog. The warning concerns
// the receive buffer size described in kRXBuffer, since the cost grows with the amount of text on
// display.
constexpr const char* kUseKeywordFormattingTip =
    "Enable Formatting\n\nIf checked, the formats in the list above applied to the data displayed in plain text "
    "mode.\n\nNOTE: It is recommended to not use this option with large receive buffer sizes as it can impact "
    "display performance with large amounts of data.";
// The columns are lined up with runs of spaces, not TABs, and the number of spaces differs from
// row to row to make up for key names of different width in a proportional font. An edit to a name
// means adjusting its spaces by eye in the tooltip. For example, the up arrow sends the single
// byte 0x1E with the option off and the three characters ESC, [ and A with it on.
constexpr const char* kEmulateSpecialKeysTip =
    "Emulate Special Keys\n\nIf checked, certain keypresses are replaced with the corresponding ANSI escape sequences "
    "before sending.\nIf unchecked, the raw ASCII codes will be sent for these key presses.\n\n"
    "Key                      Raw ASCII     Emulation\n"
    "- UP Arrow:          0x1E               ESC[A\n"
    "- DOWN Arrow:    0x1F               ESC[B\n"
    "- RIGHT Arrow:    0x1D               ESC[C\n"
    "- LEFT Arrow:      0x1C               ESC[D\n"
    "- HOME:               0x01               ESC[H\n"
    "- END:                  0x04               ESC[F\n\n"
    "These emulations are useful when communicating with MCUs running MicroPython or similar in REPL mode.";
constexpr const char* kLoopbackRXDataTip =
    "Loop back received data\n\nIf checked, all received data will be echoed back to the sender.";
// The option is worded as "ignore", so the checked state is the quiet one: unchecked, a framing
// error leads to a notice and a closed port. kIgnoreBreakConditionTip works the same way for break
// conditions, and the two are set separately.
constexpr const char* kIgnoreFramingErrorsTip =
    "Ignore receive signal reaming errors\n\nIf un-checked, Quillmar will notify the users of framing errors (e.g. an "
    "attached device toggles a line state unexpectedly) and close  the serial port. If checked, such errors will be "
    "ignored and the serial port will remain open.";
// Timestamps on the display and in the capture file are separate options; kCaptureTimeStampTip
// describes the other. Without one of the waiting options, a stamp goes in whenever new data
// arrives, so a line that arrives in two parts can get two stamps.
constexpr const char* kRXDataTimeStampTip =
    "Add timestamps to received data\n\nIf checked, received data displayed in the terminal window will be prepended "
    "with a timestamp. This occurs each time new data is available. Timestamps will only be added to displayed "
    "data.";
// Reduces the stamps to one per line by waiting for CR, LF or CR+LF. For devices that end their
// data with something else, kRXDataTimeStampWaitForTerminationStringTip offers a string of the
// user's choice.
constexpr const char* kRXDataTimeStampWaitForEOLTip =
    "Wait for line ending\n\nIf checked, and if timestamps are enabled, Quillmar will wait for a line ending (CR, LF, "
    "CR+LF) before before adding a new timestamp to the recived data.\n\nNote: This emulates the timestamp feature "
    "of the Arduino Serial Monitor.";
constexpr const char* kIgnoreBreakConditionTip =
    "Ignore break conditions\n\nIf un-checked, Quillmar will notify the users of serial break conditions and close  "
    "the serial port. If checked, break conditions will be ignored and the serial port will remain open.";
// A trade of features for speed: new data is appended instead of the display being rebuilt from
// the receive buffer. Handling that has to look back at text already shown suffers, which is why
// special characters and filtering are mentioned. kHandleANSIFormattingTip recommends this option
// by its label, so the two texts refer to each other.
constexpr const char* kDirectRXtoTextDisplayTip =
    "Direct RX update of text display\n\nIf checked, the plain text display will be directly appended with received "
    "data rather than refreshing the entire display with the receive buffer contents when new data arrives. This can "
    "speed up performance significantly when dealing with large amounts of data and high data rates but can "
    "interfere with Quillmar's ability to handle special characters or filter escape sequences.\n\nIt is "
    "recommended to enable this feature when 'Handle ANSI formatting sequences' is enabled under 'Special Character "
    "Handling' as formatting is CPU intensive.\n\nNOTE: This applies to the plain text display only. This option has "
    "no effect on the hex or chart displays.";
constexpr const char* kPlayRXsoundTip =
    "Play sound on new data detection\n\nIf enabled, Quillmar will play a short sound to indicate the detection of "
    "new incoming data.";
// Applies to the displayed data; kRetainTerminationStringTip is the counterpart for the capture
// file. With "END" as the string, "21.5END" is shown unchanged when checked and as "21.5" when
// unchecked.
constexpr const char* kRXDataTimeStampRetainTerminationStringTip =
    "Retain termination string\n\nIf checked, thermination string will be included in the displayed data. If "
    "unchecked, the termination string will be omitted and not displayed.";
// Unlike the wait for a line ending, this holds back the data itself until the string arrives, not
// just the next stamp. Data whose terminator has not come yet is therefore not visible.
constexpr const char* kRXDataTimeStampWaitForTerminationStringTip =
    "Wait for termination string\n\nIf checked, Quillmar will wait for the specified termination string before the "
    "received data is displayed and prefixed with a timestamp. This is useful for devices that terminate their data "
    "with specific characters, other than standard EOL.";
// An exception to kForward, which speaks of raw data: with this option on, the other terminals get
// the stamps along with the data. It matters only for forwarded receive data that is stamped in
// the first place.
constexpr const char* kForwardTimestampsTip =
    "Include Timestamps in forwarded data\n\nIf checked and forwarding of received data to other terminals is "
    "enabled, Quillmar will include the added timestamps in the data that is forwarded to other terminals.";
// "Minimum" is meant literally: the gap may be longer, but not shorter. A delay of 10 ms makes 101
// characters take at least one second, as there are 100 gaps between them.
constexpr const char* kTXCharDelayEnabledTip =
    "Use transmit character delay\n\nIf checked guarantees a minimum delay between sent characters, specified in "
    "milliseconds in the text field below.";
constexpr const char* kTXCharDelayTip =
    "Character Delay\n\nSpecifies the transmit delay between characters, in milliseconds.\n\nMaximum value: 10000\n";
constexpr const char* kTXLineDelayEnabledTip =
    "Use transmit line delay\n\nIf checked guarantees a minimum delay (specified in milliseconds in the text field "
    "below) after certain characters such as new line characters. These characters can be specified in the text "
    "field below.";
constexpr const char* kTXLineDelayTip =
    "Line Delay\n\nSpecifies the transmit delay after certain characters, in milliseconds.";
// Same subject as kTXLineDelayTip, with the maximum of 10000 added. A change of limit belongs
// here, while a change of meaning belongs in both.
constexpr const char* kTXLineDelay2Tip =
    "Line Delay\n\nSpecifies the transmit line delay after certain characters, in milliseconds.\n\nMaximum value: "
    "10000";
// With CR and LF as the delay characters, a lone LF triggers the delay when the option is off, but
// not when it is on.
constexpr const char* kTXLineDelayMatchAllTip =
    "Match all delay characters\n\nIf checked, only occurances of all specified delay characters will trigger a line "
    "delay. If unchecked, the occurance of any of the specified delay characters will trigger a line delay.";
// The pause follows each packet, so the total depends on two settings. At a packet size of 1000
// and a delay of 50 ms, 3000 bytes make three packets and about 150 ms of pauses.
constexpr const char* kTXPacketDelayEnabledTip =
    "Use packet delay\n\nIf checked guarantees a minimum delay (specified in milliseconds in the text field below) "
    "after the transmission of each packet. The packet size can be specified under 'Transmit Packet Size' below.";
constexpr const char* kTXPacketDelayTip =
    "Packet Delay\n\nSpecifies the transmit delay between packets, in milliseconds.\n\nMaximum value: 10000\n";
// One byte is under way at a time, so throughput is bounded by the round trip to the device. A
// missing echo does not stop the transfer for good unless the timeout is 0; otherwise the next
// byte goes out when the time has run out.
constexpr const char* kWaitForRemoteEchoTip =
    "Wait for remote echo\n\nIf checked, Quillmar will transmit data one byte at a time and wait for the connected "
    "device to return an echo of the transmitted byte before transmitting the next one. Use the \"Remote echo "
    "timeout\" setting to determine how long Quillmar should wait before a timeout occurs and the next byte is sent. "
    "Use a value of 0 to wait indefinitely.\nThis option is useful for devices that can only handle one byte at a "
    "time and confirm reception by sending back an echo of the received byte.";
constexpr const char* kTerminateSendStringTip =
    "Terminate 'Send String' Data\n\nEnables automatic termination of strings sent by 'Send String' windows with a "
    "configurable termination string. When pressing 'Send' in any 'Send String' window, the 'Termination String' is "
    "automatically appended to the sent data.";
// Two forms of notice are offered in one option: a sound, or a system notification where those are
// enabled.
constexpr const char* kSendTextSoundEnableTip =
    "Notify after sending file\n\nIf enabled, a short notification sound will be played or a system notification (if "
    "enabled) will be displayed upon completion of sending a file.";
// A negative option: enabling it removes a check. Enabled, an invalid port selection is not
// reported at startup; disabled, the user is told and can pick another port.
constexpr const char* kSkipPortCheckTip =
    "Skip Port Verification at Startup\n\nIf enabled, Quillmar will not check the validity of the port selection. If "
    "disabled, Quillmar will notifiy the user that the port selection is invalid and offer the option to select a "
    "new port.";
constexpr const char* kAutoConnectTip =
    "Automatically connect on open\n\nIf enabled, the serial port specified in the connection settings is opened "
    "automatically after the connection settings are loaded.";
constexpr const char* kAutoDisconnectTip =
    "Automatically disconnect on close\n\nIf checked, the serial port is closed automatically when the terminal "
    "window is being closed. If unchecked, Quillmar will warn the user if it is attempted to close the window while "
    "the connection is still open.";
// Covers two kinds of connection: serial ports that vanish and come back, and TCP client
// connections that the server side dropped. "The field below" is the one explained by
// kReconnectDelay.
constexpr const char* kAutoReconnectTip =
    "Automatically reconnect after port loss\n\nIf a device has suddenly disappeared before while the port was open, "
    "Quillmar will attempt to re-open the port if this option is enabled. This is useful when attached "
    "microcontrollers are being rebooted.\nThe delay between port rediscovery and attempting to open the port can "
    "be set in the field below.\nThis setting also applies to TCP client connections. Quillmar will attempt to "
    "reconnect if the connection to the server was lost.";
// The switch replaces message boxes, so it depends on a second switch in the preferences. With
// this one on and that one off, neither form appears and the error goes unseen, which is why the
// note spells out the combination.
constexpr const char* kUseConnErrorNotificationsTip =
    "Use connection error notifications\n\nIf checked, Quillmar will show notifications instead of error message "
    "boxes when connections errors occur.\n\nNOTE: Notifications must be enabled via the Quillmar preferences in "
    "order for connection error notifications to be generated.  Enabling connection error notifications while "
    "notifications are disabled in the preferences will result in no error messages being created.";
// The log in the window and the log in the capture file, described in kErrorsLogToCaptureFileTip,
// are independent choices. The second has an effect just while a capture is running.
constexpr const char* kErrorsLogToWindowTip =
    "Add connection errors to received data\n\nIf checked, Quillmar will add timestamped connection error messages to "
    "the received data in the terminal window.";
constexpr const char* kErrorsLogToCaptureFileTip =
    "Add connection errors to capture file\n\nIf checked, Quillmar will add timestamped connection error messages to "
    "the current capture file (if file capture is enabled).";
constexpr const char* kUnpauseOnSendTip =
    "Unpause Display on Send\n\nIf checked and the display is currently paused, Quillmar will automatically unpause "
    "the display when new data is being transmitted by any means, including typing new data, sending files, running "
    "transmit macros, etc.";
constexpr const char* kKeepOnTopTip =
    "Always keep window on top\n\nIf checked, the Quillmar window will always stay on top of other windows.";
// Blocks both the close button and the menu item, which leaves quitting the program as the way
// out. The menu path is quoted literally and has to match the menu's wording.
constexpr const char* kPreventWindowClosureTip =
    "Prevent Window Closure\n\nIf checked, Quillmar will not allow the window being closed by clicking the close "
    "button or the File > Close Window menu item. This is to prevent accidental closure. The only way to close the "
    "window is to quit Quillmar.";
constexpr const char* kShowConnectionTimerTip =
    "Show Connection Timer\n\nIf checked, a connection timer is displayed in the Quillmar status bar.";
constexpr const char* kShowRxTxByteCountsTip =
    "Show Send/Receive Byte Counts\n\nIf checked, the byte counts for sent as well as received data is displayed in "
    "the Quillmar status bar.";
// Affects the values that kShowConnectionTimerTip and kShowRxTxByteCountsTip describe. Unchecked,
// they are not reset by opening the port and run on from one connection to the next.
constexpr const char* kResetStatsWhenPortOpensTip =
    "Reset Statistics when Port opens\n\nIf checked, the connection timer as well as the the byte counts are reset "
    "when the port is opened.";
constexpr const char* kShowCaptureFileTip =
    "Show Capture File Name\n\nIf checked, the capture file name is displayed Quillmar status bar when a capture is "
    "running.";
constexpr const char* kCondenseLinesTip =
    "Condense Line Spacings\n\nReduces the spacing between text lines in the main plain text display to allow for "
    "more text to be visible.";
// States the insertion rule: with A, B and C in the list and B selected, the new button lands
// between A and B; with no selection, it goes after C. kAddTermTip gives the same rule for
// windows, so a change of the rule affects both texts.
constexpr const char* kAddTip =
    "Add...\n\nOpens a popup menu with availlable buttons and adds the selected button to the list. If a row in the "
    "list is currently selected, the new button will be added above the selected row. If no row is currently "
    "selected, the new button is added at the bottom of the list.";
constexpr const char* kDeleteTip = "Delete\n\nDeletes the currently selected toolbutton from the list.";
constexpr const char* kShowToolbarTip = "Show Toolbar\n\nShows the toolbar in the terminal window.";
// Hiding the labels does not lose them, since they move to the buttons' tooltips.
constexpr const char* kShowToolbarButtonLabelsTip =
    "Show Button Labels\n\nShows the labels of the toolbar buttons under their icons; without them, a button shows "
    "its label as its tooltip.";
constexpr const char* kCaptureLocalEchoTip =
    "Capture Transmit Data\n\nIf checked, the transmitted data will be captured in addition the received data.";
// The choice is between holding the file for the whole capture and opening it anew for every
// write. The second costs more file operations but lets other programs read the data while the
// capture is in progress.
constexpr const char* kCaptureFileStaysOpenTip =
    "Leave File open while capturing\n\nIf checked (default), Quillmar will maintain a lock on the capture file by "
    "leaving it open as long as capturing is in progress.\nIf unchecked, the file will be closed each time after "
    "writing to it, and reopened when new data arrives. This allows other applications to read the contents of the "
    "capture file while capturing is in progress.";
constexpr const char* kCaptureTimeStampTip =
    "Add timestamps to captured data\n\nIf checked, received data will be prepended with a timestamp before being "
    "captured to the capture file. This occurs each time new data is available. Timestamps will only be added to "
    "captured data.";
// Makes each capture write one complete record, so a timestamp stands in front of a whole line
// instead of an arbitrary piece. The exception at the end names a combination of two other
// settings, the hexadecimal format and its formatting option from kCaptureFormatHexDataTip.
constexpr const char* kCaptureWaitForTerminationStringStringTip =
    "Wait for termination string\n\nIf checked, Quillmar will wait for the specified termination string before the "
    "received data is captured to the capture file. This is useful for datalogging equipment that terminate their "
    "data with specific characters such as CR+LF. Enabling this option will capture one line of data each time the "
    "termination string is received. This can be especially useful when timestamps are enabled.\n\nThis option has "
    "no effect when capturing in Hex format and 'Format Hexadecimal Data' is enabled.";
constexpr const char* kCaptureAutostartTip =
    "Autostart on open\n\nIf enabled, capturing to text file is started automatically after the connection settings "
    "are loaded. The path to where the data is stored can be set via the field below.";
// With the option on, 40 bytes give lines of 16, 16 and 8. A timestamp starts a new line in either
// state, so leaving the option off does not guarantee one unbroken line.
constexpr const char* kCaptureFormatHexDataTip =
    "Format Hexadecimal Data\n\nIf checked, data captured in hexadecimal format will be formatted such that a line "
    "break is inserted after every 16 bytes.\nIf unchecked, data captured in hexadecimal will simply be written to "
    "the capture file without the insertion of any line breaks.\nNote that timestamps will force a line break "
    "regardless of this setting.";
constexpr const char* kRetainTerminationStringTip =
    "Retain termination string\n\nIf checked, thermination string will be included in the captured data. If "
    "unchecked, the termination string will be omitted and not captured to file.";
// The "Sent" label depends on the option described in kCaptureLocalEchoTip, which it names by its
// title "Capture Transmit Data"; without that option, sent data does not reach the file and there
// is nothing to label.
constexpr const char* kCaptureLabelRXTXTip =
    "Add RX/TX Labels\n\nIf enabled, received data will be labeled with a \"Received\" label in the capture file. If "
    "\"Capture Transmit Data\" is enabled, sent data will be labeled with \"Sent\" label.";
// Three cases are told apart: off, each start creates a file with a time in its name; on with a
// file present, data is added to it; on with no file, one is created. The custom name from
// kCaptureFilename matters in the last two.
constexpr const char* kCaptureAppendTip =
    "Append to auto capture file\n\nIf disabled (default), a new auto capture file is created each time auto capture "
    "is started (i.e. each time the connection settings are loaded). A new auto capture file name will be "
    "timestamped with the time at which the file was created.\nIf this option is enabled and a capture file already "
    "exists, Quillmar will append new data to the existing file.\nIf this option is enabled and a capture file does "
    "not already exist, Quillmar will create one in the specified location.\nNOTE: This option should not be enabled "
    "for connection settings that are saved as default.";
constexpr const char* kAskForFilenameTip =
    "Prompt for File Name\n\nIf checked, Quillmar will ask the user for a capture file name before the auto capture "
    "is started. If unchecked, Quillmar will use the default auto capture filename.";
// Two codes, 0x08 and 0x7f, have the same visible effect here: the character before them is
// removed. kConvertESCDTip builds on this, as the backspaces it produces need this handling to do
// anything visible.
constexpr const char* kEnableBackspaceTip =
    "Handle BS and DEL Characters\n\nIf checked, Backspace (BS, ASCII code 0x08) and Delete (DEL, ASCII 0x7f) "
    "characters will be visually handled in ASCII View mode. When either character is received (or typed with local "
    "echo enabled) the previous character in the ASCII viewer is deleted.";
// The range ends at 31 because 32 is the space, the first printable ASCII code. DEL, code 127,
// lies outside it and is dealt with by the option in kEnableBackspaceTip.
constexpr const char* kConvertNonPrintTip =
    "Convert Non-printable Characters\n\nIf checked, non-printable characters (ASCII codes 0 to 31) will be displayed "
    "as a period character in ASCII View mode.";
constexpr const char* kBellTip =
    "Handle Bell Character\n\nIf checked, received bell characters (ASCII code 7) will play a beep.";
// The display holds still until code 4 arrives, so a sender that omits it leaves received data
// unseen. Local echo is the exception, as typed characters refresh the display at once. The same
// text forms the first half of kClearDisplay1Tip.
constexpr const char* kEOTTip =
    "Update Display on EOT (End of Transmission)\n\nEnabling this feature will prevent the display from updating "
    "until a EOT (ASCII code 4) character is received, at which time the display is updated with the contents from "
    "the receive buffer. \nIf Local Echo is enabled while this feature is enabled as well, locally echoed characters "
    "will cause the display to refresh immediately.";
// The filter has exceptions: sequences that another enabled option acts on are left in place. The
// texts for ESC[2J, ESC[;F, ESC[;H, ESC[#D and ANSI formatting each say so and quote this title,
// so renaming the option means changing them too.
constexpr const char* kFilterASCIIescapesTip =
    "Filter ANSI Escape Sequences\n\nIf checked, ANSI Escape Sequences will be removed from the received data in "
    "ASCII view mode.";
// Excludes kUseRealCRTip's option, and that text says the same from its side. When CR just returns
// to the start of the line, LF is what begins a new one; with LF ignored as well, lines would
// overwrite each other without end.
constexpr const char* kLFTip =
    "Ignore Line Feed Character\n\nEnabling this feature will ignore received LF characters (ASCII code 10) and will "
    "prevent Quillmar from interpreting rogue LF characters as new line characters.\n\nNote: This option should not "
    "be enabled if \"Handle CR as real Carriage Return\" is enabled.";
// TABs become as many spaces as it takes to reach the next column. At a width of 8, "abc" followed
// by a TAB gets five spaces, and "abcdef" gets two. kColumnWidthTip differs in saying "to the
// right" instead of "below".
constexpr const char* kFormatTABtextTip =
    "Format TAB separated text\n\nIf enabled, text will be aligned on a specified column width in plain text view by "
    "replacing received TAB characters with spaces. The column width can be specified in the field below.";
constexpr const char* kReplaceSpacesWithTABTip =
    "Replace Consecutive Spaces with TAB\n\nIf checked, consecutive space characters will be replaced by single TAB "
    "characters. The minimum number of consecutive spaces required for replacement can be specified below.";
// The text for the width value itself. Despite its name, kColumnWidthTip describes the option that
// turns the alignment on.
constexpr const char* kFormatTABtextColumnWidthTip =
    "Column Width\n\nSpecifies the column width on which to align TAB separated text.";
constexpr const char* kColumnWidthTip =
    "Format TAB separated text\n\nIf enabled, text will be aligned on a specified column width in plain text view by "
    "replacing received TAB characters with spaces. The column width can be specified in the field to the right.";
// Keeps the lower seven bits of each character: 0xC1 is shown as 0x41, the letter A. Text in an
// encoding that uses the eighth bit, such as UTF-8 beyond ASCII, does not survive this on screen.
constexpr const char* kRemoveHighBitTip =
    "Remove High Bit from 8-bit Characters\n\nIf checked, all received characters will be displayed in ASCII View "
    "mode using only the lower 7 bits.";
// Three CRs in a row count as one new line, so blank lines made of bare CRs disappear from the
// display.
constexpr const char* kCRTip =
    "Combine contiguous Carriage Returns\n\nEnabling this feature will combine contiguous received CR characters "
    "(ASCII code 13) into a single CR and prevent Quillmar from displaying multiple new line characters.";
// New characters replace old ones one by one, and the rest of the line stays: "Loading", a CR and
// then "Done" leave "Doneing". Senders that redraw a line in this way usually pad the new text
// with spaces.
constexpr const char* kUseRealCRTip =
    "Handle CR as real Carriage Return\n\nInstead of interpreting CR as a new line character, Quillmar will instead "
    "move the insertion point to be beginning of the current line and overwrite the existing line with newly "
    "received characters.\n\nNote: \"Ignore Line Feed Characters\" should be disabled if this option is enabled";
// Two texts in one, for form feed and for ESC[2J. Their bodies are repeated in kFFTip and
// kEscClearTip, so an edit to either of those belongs here too. Clearing is said to empty the
// receive buffer, not just the screen, so the text cannot be brought back by a refresh.
constexpr const char* kClearDisplayTip =
    "Clear Display on FF (Form Feed)\n\nIf checked, the reception of a FF character (ASCII code 12) will clear "
    "previously received characters from the receive buffer and thus clear the screen.\n\nClear Display on ESC[2J "
    "(ESC CLEAR)\n\nIf checked, the reception of a ESC[2J sequence will clear previously received characters from "
    "the receive buffer and thus clear the screen.\nThe \"Filter ANSI Escape Sequences\" will not remove any ESC[2J "
    "sequences if this setting is enabled.";
constexpr const char* kFFTip =
    "Clear Display on Form Feed\n\nIf checked, the reception of a FF character (ASCII code 12) will clear previously "
    "received characters from the receive buffer and thus clear the screen.";
constexpr const char* kEscClearTip =
    "Clear Display on ESC CLEAR\n\nIf checked, the reception of a ESC[2J sequence will clear previously received "
    "characters from the receive buffer and thus clear the screen.\nThe \"Filter ANSI Escape Sequences\" will not "
    "remove any ESC[2J sequences if this setting is enabled.";
// The name speaks of clearing, but the text is about updating: it joins the bodies of kEOTTip and
// kEscEndTip. Changes to those have to be repeated here.
constexpr const char* kClearDisplay1Tip =
    "Update Display on EOT (End Of Transmission)\n\nEnabling this feature will prevent the display from updating "
    "until a EOT (ASCII code 4) character is received, at which time the display is updated with the contents from "
    "the receive buffer. \nIf Local Echo is enabled while this feature is enabled as well, locally echoed characters "
    "will cause the display to refresh immediately.\n\n Update Display on ESC[;F (ESC END)\n\nEnabling this feature "
    "will prevent the display from updating until an ESC[;F sequence is received, at which time the display is "
    "updated with the contents from the receive buffer. \nIf Local Echo is enabled while this feature is enabled as "
    "well, locally echoed characters will cause the display to refresh immediately.\nThe \"Filter ANSI Escape "
    "Sequences\" will not remove any ESC[;F sequences if this setting is enabled.";
constexpr const char* kEscEndTip =
    "Update Display on ESC[;F (ESC END)\n\nEnabling this feature will prevent the display from updating until an "
    "ESC[;F sequence is received, at which time the display is updated with the contents from the receive buffer. "
    "\nIf Local Echo is enabled while this feature is enabled as well, locally echoed characters will cause the "
    "display to refresh immediately.\nThe \"Filter ANSI Escape Sequences\" will not remove any ESC[;F sequences if "
    "this setting is enabled.";
// The # stands for the count in the sequence, so ESC[3D turns into three backspaces. They erase
// instead of just moving the insertion point as the sequence does on an ANSI terminal, and they
// need the backspace handling from kEnableBackspaceTip to show an effect.
constexpr const char* kConvertESCDTip =
    "Convert ESC[#D to Backspaces\n\nIf checked, received ESC[#D escape sequences will be converted the "
    "corresponding number (#) of Backspace (BS, ASCII code 0x08) characters. It is recommended to also enable "
    "\"Handle BS and DEL Characters\" if this option is enabled.\nThe \"Filter ANSI Escape Sequences\" will not "
    "remove any ESC[#D sequences if this setting is enabled.";
constexpr const char* kETXTip =
    "Home Display on ETX (End Of Text)\n\nEnabling this feature will home the display (scrolling it to the very top) "
    "when an ETX (ASCII code 3) character is received.";
// Joins kETXTip and kEscHomeTip word for word, with an empty line between them. The three are
// separate literals, so keep them in step by hand.
constexpr const char* kHomeDisplayTip =
    "Home Display on ETX (End Of Text)\n\nEnabling this feature will home the display (scrolling it to the very top) "
    "when an ETX (ASCII code 3) character is received.\n\nHome Display on ESC[;H (ESC HOME)\n\nEnabling this feature "
    "will home the display (scrolling it to the very top) when an ESC[;H sequence is received.\nThe \"Filter ANSI "
    "Escape Sequences\" will not remove any ESC[;H sequences if this setting is enabled.";
constexpr const char* kEscHomeTip =
    "Home Display on ESC[;H (ESC HOME)\n\nEnabling this feature will home the display (scrolling it to the very top) "
    "when an ESC[;H sequence is received.\nThe \"Filter ANSI Escape Sequences\" will not remove any ESC[;H "
    "sequences if this setting is enabled.";
// Gives two ways to limit the cost: appending directly, as in kDirectRXtoTextDisplayTip, and a
// small receive buffer, as in kRXBuffer. The advice quotes the other option's label and heading,
// which have to match the dialog.
constexpr const char* kHandleANSIFormattingTip =
    "Handle ANSI formatting sequences\n\nIf checked, ANSI text formatting for plain text view is enabled. A limited "
    "subset of ANSI sequences, such as text coloring, bold, italic, and underline formatting are supported\nThe "
    "\"Filter ANSI Escape Sequences\" will not remove any ANSI formatting sequences if this setting is enabled.\n\n"
    "NOTE: This feature is very CPU intensive. It is highly recommended to enable the 'Direct RX update of text "
    "display' option under 'Receive Options' when enabling this feature. It is also recommended to keep the receive "
    "buffer size small (10,000 bytes or less) when this feature is enabled.";
constexpr const char* kManageMacrosTip = "Manage Macros...\n\nOpens the Macros window.";
constexpr const char* kDeleteTermTip = "Delete\n\nDeletes the currently selected window from the list.";
constexpr const char* kAddTermTip =
    "Add...\n\nOpens a popup menu with availlable Quillmar windows and adds the selected window to the list. If a row "
    "in the list is currently selected, the new window will be added above the selected row. If no row is currently "
    "selected, the new window is added at the bottom of the list.";
// Loosens the condition in kForward, where the other ports must already be connected: checked,
// closed ports are opened before data is forwarded; unchecked, terminals with closed ports are
// passed over.
constexpr const char* kOpenForwardPortsTip =
    "Open other ports\n\nIf checked, Quillmar will attempt to open the port on the other terminals, should they be "
    "closed, before forwarding any data to them.\nIf unchecked, Quillmar will not forward any data to other terminals "
    "whose ports are not open.";

}  // namespace connopt_tips
