/*
 * Translates between virtual keys, scan codes, key names and characters for a US keyboard, using
 * constant tables and no stored state. Lookups are linear and take the first match, so the order
 * of the rows decides which key a shared scan code stands for. Codes that are not found give 0,
 * false or a null pointer. Characters are worked out from the modifiers passed in, so the caller
 * chooses which key state counts.
 */
#include "platform/user/keys.h"

#include "platform/base/constants.h"

namespace {
// One row per virtual key. Several rows may share a scan code: the extended flag separates VK_HOME
// from VK_NUMPAD7, both 0x47, while VK_CONTROL and VK_LCONTROL agree in both fields. The generic
// key must stay ahead of its left twin, because vk_of_scan returns the first row that fits.
struct KEY {
  UINT vk;
  UINT scan;
  bool extended;
};

// Virtual key to scan code (set 1) of a US keyboard.
const KEY keys[] = {
    {VK_ESCAPE, 0x01, false},   {'1', 0x02, false},          {'2', 0x03, false},           {'3', 0x04, false},
    {'4', 0x05, false},         {'5', 0x06, false},          {'6', 0x07, false},           {'7', 0x08, false},
    {'8', 0x09, false},         {'9', 0x0A, false},          {'0', 0x0B, false},           {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false}, {VK_BACK, 0x0E, false},      {VK_TAB, 0x0F, false},        {'Q', 0x10, false},
    {'W', 0x11, false},         {'E', 0x12, false},          {'R', 0x13, false},           {'T', 0x14, false},
    {'Y', 0x15, false},         {'U', 0x16, false},          {'I', 0x17, false},           {'O', 0x18, false},
    {'P', 0x19, false},         {VK_OEM_4, 0x1A, false},     {VK_OEM_6, 0x1B, false},      {VK_RETURN, 0x1C, false},
    {VK_CONTROL, 0x1D, false},  {VK_LCONTROL, 0x1D, false},  {VK_RCONTROL, 0x1D, true},    {'A', 0x1E, false},
    {'S', 0x1F, false},         {'D', 0x20, false},          {'F', 0x21, false},           {'G', 0x22, false},
    {'H', 0x23, false},         {'J', 0x24, false},          {'K', 0x25, false},           {'L', 0x26, false},
    {VK_OEM_1, 0x27, false},    {VK_OEM_7, 0x28, false},     {VK_OEM_3, 0x29, false},      {VK_SHIFT, 0x2A, false},
    {VK_LSHIFT, 0x2A, false},   {VK_OEM_5, 0x2B, false},     {'Z', 0x2C, false},           {'X', 0x2D, false},
    {'C', 0x2E, false},         {'V', 0x2F, false},          {'B', 0x30, false},           {'N', 0x31, false},
    {'M', 0x32, false},         {VK_OEM_COMMA, 0x33, false}, {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},
    {VK_DIVIDE, 0x35, true},    {VK_RSHIFT, 0x36, false},    {VK_MULTIPLY, 0x37, false},   {VK_SNAPSHOT, 0x37, true},
    {VK_MENU, 0x38, false},     {VK_LMENU, 0x38, false},     {VK_RMENU, 0x38, true},       {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false},  {VK_F1, 0x3B, false},        {VK_F2, 0x3C, false},         {VK_F3, 0x3D, false},
    {VK_F4, 0x3E, false},       {VK_F5, 0x3F, false},        {VK_F6, 0x40, false},         {VK_F7, 0x41, false},
    {VK_F8, 0x42, false},       {VK_F9, 0x43, false},        {VK_F10, 0x44, false},        {VK_PAUSE, 0x45, false},
    {VK_NUMLOCK, 0x45, true},   {VK_SCROLL, 0x46, false},    {VK_CANCEL, 0x46, true},      {VK_NUMPAD7, 0x47, false},
    {VK_HOME, 0x47, true},      {VK_NUMPAD8, 0x48, false},   {VK_UP, 0x48, true},          {VK_NUMPAD9, 0x49, false},
    {VK_PRIOR, 0x49, true},     {VK_SUBTRACT, 0x4A, false},  {VK_NUMPAD4, 0x4B, false},    {VK_LEFT, 0x4B, true},
    {VK_NUMPAD5, 0x4C, false},  {VK_CLEAR, 0x4C, false},     {VK_NUMPAD6, 0x4D, false},    {VK_RIGHT, 0x4D, true},
    {VK_ADD, 0x4E, false},      {VK_NUMPAD1, 0x4F, false},   {VK_END, 0x4F, true},         {VK_NUMPAD2, 0x50, false},
    {VK_DOWN, 0x50, true},      {VK_NUMPAD3, 0x51, false},   {VK_NEXT, 0x51, true},        {VK_NUMPAD0, 0x52, false},
    {VK_INSERT, 0x52, true},    {VK_DECIMAL, 0x53, false},   {VK_DELETE, 0x53, true},      {VK_F11, 0x57, false},
    {VK_F12, 0x58, false},      {VK_LWIN, 0x5B, true},       {VK_RWIN, 0x5C, true},        {VK_APPS, 0x5D, true},
};

// One scan code with its name as a plain and as an extended key. A null extended name means that
// the plain one serves for both; a null plain name means that the code is named only as an
// extended key.
struct NAME {
  UINT scan;
  const char* plain;
  const char* extended;
};

// Each scan code has a single row, as key_name decides on the first one it finds.
const NAME names[] = {
    {0x01, "Esc", nullptr},
    {0x02, "1", nullptr},
    {0x03, "2", nullptr},
    {0x04, "3", nullptr},
    {0x05, "4", nullptr},
    {0x06, "5", nullptr},
    {0x07, "6", nullptr},
    {0x08, "7", nullptr},
    {0x09, "8", nullptr},
    {0x0A, "9", nullptr},
    {0x0B, "0", nullptr},
    {0x0C, "-", nullptr},
    {0x0D, "=", nullptr},
    {0x0E, "Backspace", nullptr},
    {0x0F, "Tab", nullptr},
    {0x10, "Q", nullptr},
    {0x11, "W", nullptr},
    {0x12, "E", nullptr},
    {0x13, "R", nullptr},
    {0x14, "T", nullptr},
    {0x15, "Y", nullptr},
    {0x16, "U", nullptr},
    {0x17, "I", nullptr},
    {0x18, "O", nullptr},
    {0x19, "P", nullptr},
    {0x1A, "[", nullptr},
    {0x1B, "]", nullptr},
    {0x1C, "Enter", "Num Enter"},
    {0x1D, "Ctrl", "Right Ctrl"},
    {0x1E, "A", nullptr},
    {0x1F, "S", nullptr},
    {0x20, "D", nullptr},
    {0x21, "F", nullptr},
    {0x22, "G", nullptr},
    {0x23, "H", nullptr},
    {0x24, "J", nullptr},
    {0x25, "K", nullptr},
    {0x26, "L", nullptr},
    {0x27, ";", nullptr},
    {0x28, "'", nullptr},
    {0x29, "`", nullptr},
    {0x2A, "Shift", nullptr},
    {0x2B, "\\", nullptr},
    {0x2C, "Z", nullptr},
    {0x2D, "X", nullptr},
    {0x2E, "C", nullptr},
    {0x2F, "V", nullptr},
    {0x30, "B", nullptr},
    {0x31, "N", nullptr},
    {0x32, "M", nullptr},
    {0x33, ",", nullptr},
    {0x34, ".", nullptr},
    {0x35, "/", "Num /"},
    {0x36, "Right Shift", nullptr},
    {0x37, "Num *", "Prnt Scrn"},
    {0x38, "Alt", "Right Alt"},
    {0x39, "Space", nullptr},
    {0x3A, "Caps Lock", nullptr},
    {0x3B, "F1", nullptr},
    {0x3C, "F2", nullptr},
    {0x3D, "F3", nullptr},
    {0x3E, "F4", nullptr},
    {0x3F, "F5", nullptr},
    {0x40, "F6", nullptr},
    {0x41, "F7", nullptr},
    {0x42, "F8", nullptr},
    {0x43, "F9", nullptr},
    {0x44, "F10", nullptr},
    {0x45, "Pause", "Num Lock"},
    {0x46, "Scroll Lock", "Break"},
    {0x47, "Num 7", "Home"},
    {0x48, "Num 8", "Up"},
    {0x49, "Num 9", "Page Up"},
    {0x4A, "Num -", nullptr},
    {0x4B, "Num 4", "Left"},
    {0x4C, "Num 5", nullptr},
    {0x4D, "Num 6", "Right"},
    {0x4E, "Num +", nullptr},
    {0x4F, "Num 1", "End"},
    {0x50, "Num 2", "Down"},
    {0x51, "Num 3", "Page Down"},
    {0x52, "Num 0", "Insert"},
    {0x53, "Num Del", "Delete"},
    {0x57, "F11", nullptr},
    {0x58, "F12", nullptr},
    {0x5B, nullptr, "Left Windows"},
    {0x5C, nullptr, "Right Windows"},
    {0x5D, nullptr, "Application"},
};
}  // namespace

// A result of 0 means that the key is not in the table; no row uses 0 as its scan code.
UINT scan_code_of(UINT vk)
{
  for (const KEY& k : keys)
    if (k.vk == vk) return k.scan;
  return 0;
}

// For callers that have a virtual key but no scan code. VK_RCONTROL and the arrow keys give true;
// VK_RSHIFT gives false, because its scan code alone identifies it.
bool extended_by_default(UINT vk)
{
  for (const KEY& k : keys)
    if (k.vk == vk) return k.extended;
  return false;
}

UINT vk_of_scan(UINT scan, bool extended)
{
  // An exact match goes first, so 0x47 gives VK_NUMPAD7 as a plain key and VK_HOME as an extended
  // one.
  for (const KEY& k : keys)
    if (k.scan == scan && k.extended == extended) return k.vk;
  // Then the flag is ignored. This finds keys listed in one form only: 0x5B without the flag still
  // gives VK_LWIN.
  for (const KEY& k : keys)
    if (k.scan == scan) return k.vk;
  return 0;
}

// Returns a pointer to a constant string, which the caller must not free, or null when the key has
// no name.
const char* key_name(UINT scan, bool extended, bool ignore_side)
{
  for (const NAME& n : names) {
    if (n.scan != scan) continue;
    // The right Shift has its own scan code and is not extended, so its side is dropped here and
    // not with Ctrl and Alt below.
    if (ignore_side && scan == 0x36) return "Shift";
    if (extended && n.extended) {
      if (ignore_side && scan == 0x1D) return "Ctrl";
      if (ignore_side && scan == 0x38) return "Alt";
      return n.extended;
    }
    // Also reached by an extended key without a name of its own: 0x1E gives "A" either way.
    return n.plain;
  }
  return nullptr;
}

unsigned char key_char(UINT vk, bool shift, bool ctrl, bool alt, bool caps)
{
  // Ctrl and Alt together give no character for any key. Alt alone is ignored from here on, so
  // Alt+A still gives a letter.
  if (ctrl && alt) return 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl turns letters into the control codes 1 to 26, whatever Shift and Caps Lock say: Ctrl+C
    // gives 3.
    if (ctrl) return static_cast<unsigned char>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other: with both on, the letter is lower case. Caps Lock
    // affects letters only.
    bool upper = shift != caps;
    return static_cast<unsigned char>(upper ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') {
    if (ctrl) return 0;
    // Indexed by the digit, so the string starts with the character above 0: Shift+2 picks index
    // 2, '@'.
    static const char shifted[] = ")!@#$%^&*(";
    return static_cast<unsigned char>(shift ? shifted[vk - '0'] : static_cast<char>(vk));
  }
  // The keypad digits ignore Shift.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return ctrl ? 0 : static_cast<unsigned char>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      // Some control keys have a second character with Ctrl: Enter changes from carriage return to
      // line feed, and Backspace from 0x08 to 0x7F.
      return ctrl ? '\n' : '\r';
    case VK_BACK:
      return ctrl ? 0x7F : 0x08;
    case VK_TAB:
      return ctrl ? 0 : '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_CANCEL:
      return ctrl ? 0x03 : 0;
    case VK_MULTIPLY:
      // The keypad operators give the same character under Shift or Ctrl.
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    default:
      break;
  }
  // Punctuation keys with their three possible characters; a control value of 0 means none.
  struct OEM {
    UINT vk;
    char plain, shifted, control;
  };
  static const OEM oem[] = {
      {VK_OEM_1, ';', ':', 0},        {VK_OEM_PLUS, '=', '+', 0},   {VK_OEM_COMMA, ',', '<', 0},
      {VK_OEM_MINUS, '-', '_', 0x1F}, {VK_OEM_PERIOD, '.', '>', 0}, {VK_OEM_2, '/', '?', 0},
      {VK_OEM_3, '`', '~', 0},        {VK_OEM_4, '[', '{', 0x1B},   {VK_OEM_5, '\\', '|', 0x1C},
      {VK_OEM_6, ']', '}', 0x1D},     {VK_OEM_7, '\'', '"', 0},
  };
  // Ctrl outranks Shift here: Ctrl+[ gives 0x1B with or without Shift, and Ctrl+; gives nothing.
  for (const OEM& o : oem)
    if (o.vk == vk) return static_cast<unsigned char>(ctrl ? o.control : (shift ? o.shifted : o.plain));
  return 0;
}
