// The names of the standard icons in index order: layout files, STML and style files name icons by them.
#pragma once

#include <cstdint>

inline constexpr int32_t kZeStandardIconCount = 138;

/// Index 0 is "left", 1 "right", 2 "up", 3 "down" and so on; the style's icon table and the icon
/// generator follow the same order.
inline constexpr const char* ZeStandardIconNames[kZeStandardIconCount] = {
    "left", "right", "up", "down", "leftthin", "rightthin", "upthin", "downthin", "righttriangle", "lefttriangle",
    "uptriangle", "downtriangle", "add", "delete", "duplicate", "report", "list", "eye", "rotate-left",
    "rotate-right", "reorder", "sort", "sortdown", "minus", "mul", "div", "close", "maximize", "unmaximize",
    "minimize", "help", "collapse", "collapseh", "fullscreen", "showpopup", "load", "save", "saveas", "download",
    "upload", "export", "import", "directory", "directoryup", "drive", "ok", "cancel", "enable", "pencil", "selector",
    "eraser", "hand", "aim", "arrow", "undo", "redo", "snaphorizontal", "snapvertical", "grid", "fadeout", "fadein",
    "lock", "unlock", "clipboardcopy", "clipboardpaste", "play", "mute", "pause", "record", "start", "stop", "repeat",
    "rewindleft", "rewindright", "nextsong", "prevsong", "input", "sidechain", "output", "invertphase", "panic",
    "sound", "zoomin", "zoomout", "zoomdefault", "parallel", "serial", "swap", "feedback", "bullet1", "bullet2",
    "bullet3", "checkboxoff", "checkboxon", "checkboxgrayed", "www", "mail", "message", "phone", "video", "audio",
    "midi", "facebook", "twitter", "youtube", "thumbup", "thumbdown", "starfull", "starempty", "heartfull",
    "heartempty", "presets", "randomize", "process", "settings", "menu", "reset", "meters", "metervu", "analyse",
    "normalize", "search", "dragndrop", "keyboard", "tap", "eq", "graph", "clock", "layout", "morphing", "network",
    "link", "bypass", "user", "signal", "pin", "bell", "stepsequencer",
};
