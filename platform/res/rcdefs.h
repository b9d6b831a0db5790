/* The numeric constants the resource scripts use, for windres only: the
   program's code has its own, typed, in platform/base/constants.h. */
#ifndef TALO_RCDEFS_H
#define TALO_RCDEFS_H

/* The WS_ styles here use the upper 16 bits, leaving the lower ones to the DS_, BS_ and SS_
   values. */
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
/* Equals WS_BORDER and WS_DLGFRAME together. */
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_EX_CLIENTEDGE 0x00000200

#define DS_MODALFRAME 0x80
/* Must equal DS_SETFONT_BIT, by which the template reader expects a font. */
#define DS_SETFONT 0x40
#define DS_3DLOOK 0x04

/* Values up to 0x9 are kinds, not flags: 0x1 | 0x2 would give BS_AUTOCHECKBOX. BS_LEFTTEXT is a
   flag. */
#define BS_PUSHBUTTON 0x0
#define BS_DEFPUSHBUTTON 0x1
#define BS_CHECKBOX 0x2
#define BS_AUTOCHECKBOX 0x3
#define BS_RADIOBUTTON 0x4
#define BS_3STATE 0x5
#define BS_AUTO3STATE 0x6
#define BS_GROUPBOX 0x7
#define BS_AUTORADIOBUTTON 0x9
#define BS_LEFTTEXT 0x20

#define SS_LEFT 0x0
#define SS_CENTER 0x1
#define SS_RIGHT 0x2
#define SS_ICON 0x3
#define SS_BLACKRECT 0x4
#define SS_GRAYRECT 0x5
#define SS_WHITERECT 0x6
#define SS_BLACKFRAME 0x7
#define SS_GRAYFRAME 0x8
#define SS_WHITEFRAME 0x9
#define SS_NOPREFIX 0x80

#define IDOK 1
#define IDCANCEL 2

#endif
