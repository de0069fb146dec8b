// The standard icons: the one list of their indexes, the names that files use for them and a constant
// for each index that code uses.
#pragma once

#include <cstdint>

/// Every table of the standard icons is generated from this list: M(index, identifier, name) for each
/// icon, in the order of its index. Layout files, STML and style files name an icon by its name; the
/// style's icon table and the icon generator follow the same order.
#define ZE_STANDARD_ICONS(M)                                                                                           \
    M(0, Left, "left")                                                                                                 \
    M(1, Right, "right")                                                                                               \
    M(2, Up, "up")                                                                                                     \
    M(3, Down, "down")                                                                                                 \
    M(4, LeftThin, "leftthin")                                                                                         \
    M(5, RightThin, "rightthin")                                                                                       \
    M(6, UpThin, "upthin")                                                                                             \
    M(7, DownThin, "downthin")                                                                                         \
    M(8, RightTriangle, "righttriangle")                                                                               \
    M(9, LeftTriangle, "lefttriangle")                                                                                 \
    M(10, UpTriangle, "uptriangle")                                                                                    \
    M(11, DownTriangle, "downtriangle")                                                                                \
    M(12, Add, "add")                                                                                                  \
    M(13, Delete, "delete")                                                                                            \
    M(14, Duplicate, "duplicate")                                                                                      \
    M(15, Report, "report")                                                                                            \
    M(16, List, "list")                                                                                                \
    M(17, Eye, "eye")                                                                                                  \
    M(18, RotateLeft, "rotate-left")                                                                                   \
    M(19, RotateRight, "rotate-right")                                                                                 \
    M(20, Reorder, "reorder")                                                                                          \
    M(21, Sort, "sort")                                                                                                \
    M(22, SortDown, "sortdown")                                                                                        \
    M(23, Minus, "minus")                                                                                              \
    M(24, Mul, "mul")                                                                                                  \
    M(25, Div, "div")                                                                                                  \
    M(26, Close, "close")                                                                                              \
    M(27, Maximize, "maximize")                                                                                        \
    M(28, Unmaximize, "unmaximize")                                                                                    \
    M(29, Minimize, "minimize")                                                                                        \
    M(30, Help, "help")                                                                                                \
    M(31, Collapse, "collapse")                                                                                        \
    M(32, CollapseHorizontal, "collapseh")                                                                             \
    M(33, FullScreen, "fullscreen")                                                                                    \
    M(34, ShowPopup, "showpopup")                                                                                      \
    M(35, Load, "load")                                                                                                \
    M(36, Save, "save")                                                                                                \
    M(37, SaveAs, "saveas")                                                                                            \
    M(38, Download, "download")                                                                                        \
    M(39, Upload, "upload")                                                                                            \
    M(40, Export, "export")                                                                                            \
    M(41, Import, "import")                                                                                            \
    M(42, Directory, "directory")                                                                                      \
    M(43, DirectoryUp, "directoryup")                                                                                  \
    M(44, Drive, "drive")                                                                                              \
    M(45, Ok, "ok")                                                                                                    \
    M(46, Cancel, "cancel")                                                                                            \
    M(47, Enable, "enable")                                                                                            \
    M(48, Pencil, "pencil")                                                                                            \
    M(49, Selector, "selector")                                                                                        \
    M(50, Eraser, "eraser")                                                                                            \
    M(51, Hand, "hand")                                                                                                \
    M(52, Aim, "aim")                                                                                                  \
    M(53, Arrow, "arrow")                                                                                              \
    M(54, Undo, "undo")                                                                                                \
    M(55, Redo, "redo")                                                                                                \
    M(56, SnapHorizontal, "snaphorizontal")                                                                            \
    M(57, SnapVertical, "snapvertical")                                                                                \
    M(58, Grid, "grid")                                                                                                \
    M(59, FadeOut, "fadeout")                                                                                          \
    M(60, FadeIn, "fadein")                                                                                            \
    M(61, Lock, "lock")                                                                                                \
    M(62, Unlock, "unlock")                                                                                            \
    M(63, ClipboardCopy, "clipboardcopy")                                                                              \
    M(64, ClipboardPaste, "clipboardpaste")                                                                            \
    M(65, Play, "play")                                                                                                \
    M(66, Mute, "mute")                                                                                                \
    M(67, Pause, "pause")                                                                                              \
    M(68, Record, "record")                                                                                            \
    M(69, Start, "start")                                                                                              \
    M(70, Stop, "stop")                                                                                                \
    M(71, Repeat, "repeat")                                                                                            \
    M(72, RewindLeft, "rewindleft")                                                                                    \
    M(73, RewindRight, "rewindright")                                                                                  \
    M(74, NextSong, "nextsong")                                                                                        \
    M(75, PreviousSong, "prevsong")                                                                                    \
    M(76, Input, "input")                                                                                              \
    M(77, Sidechain, "sidechain")                                                                                      \
    M(78, Output, "output")                                                                                            \
    M(79, InvertPhase, "invertphase")                                                                                  \
    M(80, Panic, "panic")                                                                                              \
    M(81, Sound, "sound")                                                                                              \
    M(82, ZoomIn, "zoomin")                                                                                            \
    M(83, ZoomOut, "zoomout")                                                                                          \
    M(84, ZoomDefault, "zoomdefault")                                                                                  \
    M(85, Parallel, "parallel")                                                                                        \
    M(86, Serial, "serial")                                                                                            \
    M(87, Swap, "swap")                                                                                                \
    M(88, Feedback, "feedback")                                                                                        \
    M(89, Bullet1, "bullet1")                                                                                          \
    M(90, Bullet2, "bullet2")                                                                                          \
    M(91, Bullet3, "bullet3")                                                                                          \
    M(92, CheckBoxOff, "checkboxoff")                                                                                  \
    M(93, CheckBoxOn, "checkboxon")                                                                                    \
    M(94, CheckBoxGrayed, "checkboxgrayed")                                                                            \
    M(95, Www, "www")                                                                                                  \
    M(96, Mail, "mail")                                                                                                \
    M(97, Message, "message")                                                                                          \
    M(98, Phone, "phone")                                                                                              \
    M(99, Video, "video")                                                                                              \
    M(100, Audio, "audio")                                                                                             \
    M(101, Midi, "midi")                                                                                               \
    M(102, Facebook, "facebook")                                                                                       \
    M(103, Twitter, "twitter")                                                                                         \
    M(104, YouTube, "youtube")                                                                                         \
    M(105, ThumbUp, "thumbup")                                                                                         \
    M(106, ThumbDown, "thumbdown")                                                                                     \
    M(107, StarFull, "starfull")                                                                                       \
    M(108, StarEmpty, "starempty")                                                                                     \
    M(109, HeartFull, "heartfull")                                                                                     \
    M(110, HeartEmpty, "heartempty")                                                                                   \
    M(111, Presets, "presets")                                                                                         \
    M(112, Randomize, "randomize")                                                                                     \
    M(113, Process, "process")                                                                                         \
    M(114, Settings, "settings")                                                                                       \
    M(115, Menu, "menu")                                                                                               \
    M(116, Reset, "reset")                                                                                             \
    M(117, Meters, "meters")                                                                                           \
    M(118, MeterVu, "metervu")                                                                                         \
    M(119, Analyse, "analyse")                                                                                         \
    M(120, Normalize, "normalize")                                                                                     \
    M(121, Search, "search")                                                                                           \
    M(122, DragAndDrop, "dragndrop")                                                                                   \
    M(123, Keyboard, "keyboard")                                                                                       \
    M(124, Tap, "tap")                                                                                                 \
    M(125, Eq, "eq")                                                                                                   \
    M(126, Graph, "graph")                                                                                             \
    M(127, Clock, "clock")                                                                                             \
    M(128, Layout, "layout")                                                                                           \
    M(129, Morphing, "morphing")                                                                                       \
    M(130, Network, "network")                                                                                         \
    M(131, Link, "link")                                                                                               \
    M(132, Bypass, "bypass")                                                                                           \
    M(133, User, "user")                                                                                               \
    M(134, Signal, "signal")                                                                                           \
    M(135, Pin, "pin")                                                                                                 \
    M(136, Bell, "bell")                                                                                               \
    M(137, StepSequencer, "stepsequencer")

inline constexpr int32_t kZeStandardIconCount = 138;

/// The names of the standard icons, indexed by icon: index 0 is "left", 1 "right", 2 "up" and so on.
inline constexpr const char* ZeStandardIconNames[kZeStandardIconCount] = {
#define ZE_STANDARD_ICON_NAME(index, identifier, name) name,
    ZE_STANDARD_ICONS(ZE_STANDARD_ICON_NAME)
#undef ZE_STANDARD_ICON_NAME
};

/// The index of each standard icon, as the drawing calls and contents take it: kZeIconOk is 45.
#define ZE_STANDARD_ICON_CONSTANT(index, identifier, name) inline constexpr int32_t kZeIcon##identifier = index;
ZE_STANDARD_ICONS(ZE_STANDARD_ICON_CONSTANT)
#undef ZE_STANDARD_ICON_CONSTANT

// The list must run 0, 1, ... without gaps and hold every icon, so that an index names one icon in
// every table.
namespace ze::detail
{
constexpr bool StandardIconListIsDense() noexcept
{
    int32_t expected = 0;
    bool dense = true;
#define ZE_STANDARD_ICON_CHECK(index, identifier, name) dense = dense && (index) == expected++;
    ZE_STANDARD_ICONS(ZE_STANDARD_ICON_CHECK)
#undef ZE_STANDARD_ICON_CHECK
    return dense && expected == kZeStandardIconCount;
}
static_assert(StandardIconListIsDense(), "ZE_STANDARD_ICONS must list 0 to 137 in order");
} // namespace ze::detail
