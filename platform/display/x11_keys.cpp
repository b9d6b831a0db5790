/*
 * Translates an X key symbol into a Windows virtual-key code and the extended flag. Keypad symbols
 * are tried first, against their own table, because their meaning follows Num Lock; letters,
 * digits and function keys are then computed by offset, and the remaining keys come from a linear
 * search of a second table. The tables are constant and nothing is kept between calls. A symbol
 * that matches nowhere gives a code of 0.
 */
#include "platform/display/x11_keys.h"

#include <X11/keysym.h>

namespace {

struct KEYROW {
  unsigned long sym;
  UINT vk;
  bool extended;
};

// Several symbols may share a code: XK_Control_L and XK_Control_R both give 0x11, and only the
// extended flag tells them apart. The search stops at the first match, so a symbol should have one
// row.
const KEYROW key_rows[] = {
    {XK_BackSpace, 0x08, false},   {XK_Tab, 0x09, false},         {XK_ISO_Left_Tab, 0x09, false},
    {XK_Return, 0x0D, false},      {XK_Escape, 0x1B, false},      {XK_space, 0x20, false},
    {XK_Shift_L, 0x10, false},     {XK_Shift_R, 0x10, false},     {XK_Control_L, 0x11, false},
    {XK_Control_R, 0x11, true},    {XK_Alt_L, 0x12, false},       {XK_Alt_R, 0x12, true},
    {XK_Meta_L, 0x12, false},      {XK_Meta_R, 0x12, true},       {XK_ISO_Level3_Shift, 0x12, true},
    {XK_Pause, 0x13, false},       {XK_Break, 0x03, true},        {XK_Caps_Lock, 0x14, false},
    {XK_Prior, 0x21, true},        {XK_Next, 0x22, true},         {XK_End, 0x23, true},
    {XK_Home, 0x24, true},         {XK_Left, 0x25, true},         {XK_Up, 0x26, true},
    {XK_Right, 0x27, true},        {XK_Down, 0x28, true},         {XK_Print, 0x2C, true},
    {XK_Insert, 0x2D, true},       {XK_Delete, 0x2E, true},       {XK_Help, 0x2F, false},
    {XK_Super_L, 0x5B, true},      {XK_Super_R, 0x5C, true},      {XK_Menu, 0x5D, true},
    {XK_Num_Lock, 0x90, true},     {XK_Scroll_Lock, 0x91, false}, {XK_semicolon, 0xBA, false},
    {XK_equal, 0xBB, false},       {XK_comma, 0xBC, false},       {XK_minus, 0xBD, false},
    {XK_period, 0xBE, false},      {XK_slash, 0xBF, false},       {XK_grave, 0xC0, false},
    {XK_bracketleft, 0xDB, false}, {XK_backslash, 0xDC, false},   {XK_bracketright, 0xDD, false},
    {XK_apostrophe, 0xDE, false},  {XK_less, 0xE2, false},
};

// The keypad: with Num Lock its digits, without it the cursor keys, which on
// the keypad are not extended.
const KEYROW keypad_rows[] = {
    {XK_KP_0, 0x60, false},         {XK_KP_1, 0x61, false},        {XK_KP_2, 0x62, false},
    {XK_KP_3, 0x63, false},         {XK_KP_4, 0x64, false},        {XK_KP_5, 0x65, false},
    {XK_KP_6, 0x66, false},         {XK_KP_7, 0x67, false},        {XK_KP_8, 0x68, false},
    {XK_KP_9, 0x69, false},         {XK_KP_Multiply, 0x6A, false}, {XK_KP_Add, 0x6B, false},
    {XK_KP_Separator, 0x6C, false}, {XK_KP_Subtract, 0x6D, false}, {XK_KP_Decimal, 0x6E, false},
    {XK_KP_Divide, 0x6F, true},     {XK_KP_Enter, 0x0D, true},     {XK_KP_Insert, 0x2D, false},
    {XK_KP_Delete, 0x2E, false},    {XK_KP_Home, 0x24, false},     {XK_KP_End, 0x23, false},
    {XK_KP_Prior, 0x21, false},     {XK_KP_Next, 0x22, false},     {XK_KP_Left, 0x25, false},
    {XK_KP_Up, 0x26, false},        {XK_KP_Right, 0x27, false},    {XK_KP_Down, 0x28, false},
    {XK_KP_Begin, 0x0C, false},
};

}  // namespace

X11_KEY x11_key_from_keysym(unsigned long sym, unsigned long shifted)
{
  // With Num Lock on, the 7 key arrives as sym XK_KP_Home and shifted XK_KP_7, so testing shifted
  // first gives 0x67 instead of 0x24. A miss here falls through to sym.
  if (shifted >= XK_KP_Space && shifted <= XK_KP_9) {
    for (const auto& row : keypad_rows)
      if (row.sym == shifted) return {row.vk, row.extended};
  }
  // A keypad symbol with no row ends here with code 0, as the later ranges cannot match it.
  if (sym >= XK_KP_Space && sym <= XK_KP_9) {
    for (const auto& row : keypad_rows)
      if (row.sym == sym) return {row.vk, row.extended};
    return {};
  }
  // XK_c is two above XK_a, so it gives 'A' + 2 = 0x43.
  if (sym >= XK_a && sym <= XK_z) return {static_cast<UINT>('A' + (sym - XK_a)), false};
  if (sym >= XK_A && sym <= XK_Z) return {static_cast<UINT>(sym), false};
  if (sym >= XK_0 && sym <= XK_9) return {static_cast<UINT>(sym), false};
  // The function key symbols are consecutive, so XK_F5 gives 0x70 + 4 = 0x74.
  if (sym >= XK_F1 && sym <= XK_F24) return {static_cast<UINT>(0x70 + (sym - XK_F1)), false};
  for (const auto& row : key_rows)
    if (row.sym == sym) return {row.vk, row.extended};
  return {};
}
