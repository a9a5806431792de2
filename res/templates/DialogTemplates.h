#pragma once
// Dialog templates 100 (About box) and 102 (main window), in dialog units of
// their font, "MS Shell Dlg" at 8 points. Controls are listed in creation
// order, which is also the tab order. The labels are as wide as their
// longest translation needs ("Speichern in:", "Dateigröße (Bytes):"), with
// room to spare for wider fonts; the controls beside them give way.

#include <span>

namespace torvane::res {

enum class ControlKind {
    PushButton,
    DefPushButton,
    FlatPushButton,  // BS_FLAT, shows a picture
    ListBox,         // the check list of found movies
    Edit,            // border, horizontal auto-scroll
    Static,          // left-aligned text
    StaticNoPrefix,  // text shown without ampersand processing
    StaticIcon,      // icon 133
    HiddenFrame,     // white frame, not visible: marks an area
};

struct ControlTemplate {
    int id;            // -1: IDC_STATIC
    const char *name;  // object name of the control's widget
    ControlKind kind;
    const char *text;
    int x, y, cx, cy;
};

struct DialogTemplate {
    int id;
    const char *caption;
    int cx, cy;  // client area
    const char *fontFace;
    int pointSize;
    std::span<const ControlTemplate> controls;
};

inline constexpr int IDC_STATIC = -1;

inline constexpr ControlTemplate kMainDialogControls[] = {
    {1000, "IDC_IMPORT", ControlKind::PushButton, "Import an EXE File", 5, 5, 90, 35},
    {1001, "IDC_MOVIES", ControlKind::ListBox, "", 357, 45, 133, 120},
    {1002, "IDC_EXTRACT", ControlKind::PushButton, "Extract", 390, 5, 100, 35},
    {1012, "IDC_BROWSE", ControlKind::FlatPushButton, "", 355, 18, 30, 20},
    {1014, "IDC_SAVE_TO", ControlKind::Static, "Save to:", 100, 20, 46, 10},
    {1013, "IDC_DESTINATION", ControlKind::Edit, "", 148, 20, 204, 15},
    {IDC_STATIC, "IDC_STATIC_VERSION", ControlKind::Static, "File Version:", 365, 180, 70, 10},
    {IDC_STATIC, "IDC_STATIC_SIZE", ControlKind::Static, "File Size (Bytes):", 365, 195, 70, 10},
    {IDC_STATIC, "IDC_STATIC_COMPRESSED", ControlKind::Static, "Compressed:", 365, 210, 70, 10},
    {IDC_STATIC, "IDC_STATIC_FRAME_SIZE", ControlKind::Static, "Frame Size:", 365, 225, 70, 10},
    {IDC_STATIC, "IDC_STATIC_FRAME_RATE", ControlKind::Static, "Frame Rate:", 365, 240, 70, 10},
    {IDC_STATIC, "IDC_STATIC_FRAME_COUNT", ControlKind::Static, "Frame Number:", 365, 255, 70, 10},
    {1015, "IDC_VERSION", ControlKind::Static, "Static", 437, 180, 53, 10},
    {1016, "IDC_FILE_SIZE", ControlKind::Static, "Static", 437, 195, 53, 10},
    {1017, "IDC_COMPRESSED", ControlKind::Static, "Static", 437, 210, 53, 10},
    {1018, "IDC_FRAME_SIZE", ControlKind::Static, "Static", 437, 225, 53, 10},
    {1019, "IDC_FRAME_RATE", ControlKind::Static, "Static", 437, 240, 53, 10},
    {1020, "IDC_FRAME_COUNT", ControlKind::Static, "Static", 437, 255, 53, 10},
    {1022, "IDC_PACKED_NOTE", ControlKind::Static, "", 365, 266, 125, 16},
    {1007, "IDC_PREVIEW", ControlKind::HiddenFrame, "", 5, 45, 345, 230},
};

inline constexpr DialogTemplate kMainDialog = {
    102, "Zelto EXE to SWF Extractor", 494, 282, "MS Shell Dlg", 8, kMainDialogControls};

inline constexpr ControlTemplate kAboutDialogControls[] = {
    {1021, "IDC_ABOUT_ICON", ControlKind::StaticIcon, "", 10, 13, 20, 20},
    {IDC_STATIC, "IDC_ABOUT_NAME", ControlKind::StaticNoPrefix, "Zelto EXE to SWF Extractor", 47, 14, 131, 8},
    {1, "IDOK", ControlKind::DefPushButton, "OK", 193, 12, 50, 14},
    {IDC_STATIC, "IDC_ABOUT_VERSION_LABEL", ControlKind::Static, "Version:", 48, 25, 35, 8},
    {IDC_STATIC, "IDC_ABOUT_VERSION", ControlKind::Static, "2.0", 88, 24, 36, 8},
};

inline constexpr DialogTemplate kAboutDialog = {
    100, "About ", 252, 50, "MS Shell Dlg", 8, kAboutDialogControls};

} // namespace torvane::res
