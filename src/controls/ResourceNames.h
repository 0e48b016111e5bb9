// ResourceNames: the one table of the program's named run-time resources. Resources.h makes
// a cached getter `_x_<name>` from each entry, and the resource generator draws or writes a
// file set for each, so the two can never disagree on a name. Names keep their case: it is
// part of the file names ("LEDgreenON.png", "LEDgreenON@2x.png", "LEDgreenON@3x.png").
#pragma once

// Pictures: <name>.png, <name>@2x.png, <name>@3x.png.
#define QUILLMAR_PICTURES(X) \
    X(LEDdisabled)           \
    X(LEDgreenON)            \
    X(LEDgreenOFF)           \
    X(LEDredON)              \
    X(LEDredOFF)             \
    X(LEDblueON)             \
    X(LEDblueOFF)            \
    X(AboutIcon)             \
    X(AboutBadge)            \
    X(DocIcon0)              \
    X(DocIcon1)              \
    X(quick_menu)            \
    X(icon_new)              \
    X(icon_open)             \
    X(icon_save)             \
    X(icon_print)            \
    X(icon_connect)          \
    X(icon_disconnect)       \
    X(icon_port_commands)    \
    X(icon_port_reset)       \
    X(icon_port_break)       \
    X(icon_port_flush)       \
    X(icon_options)          \
    X(icon_send_line)        \
    X(icon_send_file)        \
    X(icon_receive_file)     \
    X(icon_file_capture)     \
    X(icon_record_start)     \
    X(icon_record_pause)     \
    X(icon_record_stop)      \
    X(icon_views)            \
    X(icon_ascii)            \
    X(icon_hex)              \
    X(icon_chart)            \
    X(icon_wrap_on)          \
    X(icon_wrap_off)         \
    X(icon_display_pause)    \
    X(icon_display_resume)   \
    X(icon_timestamps_on)    \
    X(icon_timestamps_off)   \
    X(icon_clear_data)       \
    X(icon_macros)           \
    X(icon_help)

// Sounds: <name>.wav.
#define QUILLMAR_SOUNDS(X) \
    X(SendTextDone)        \
    X(TerminalBeep)        \
    X(telemetry)

// Pages of the HTTP command server: <name>.html.
#define QUILLMAR_PAGES(X) \
    X(qm_form)            \
    X(qm_success)         \
    X(qm_error)

namespace ResourceNames {

// The text the About window's badge shows, which is also its name to a screen reader.
inline constexpr const char* AboutBadgeText = "Quillmar on the web";

}  // namespace ResourceNames
