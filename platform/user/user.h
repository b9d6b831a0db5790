// The window manager: window classes and windows, the message queue, timers,
// focus, activation, capture, the keyboard and the mouse, cursors, painting,
// hooks, message boxes and the clipboard. Names, signatures and behaviour
// follow the Win32 functions of the same names, only as far as TALO uses them.
// One thread; SendMessage nests; modal loops re-enter the queue.
// Messages never cross processes (there is no WM_COPYDATA from outside).
#pragma once

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/base/types.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls.h"

struct SURFACE;

// ---- structures
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;  // screen position of the pointer when the message was made
};
using LPMSG = MSG*;

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

// The record a journal-playback hook fills for HC_GETNEXT. For mouse
// messages paramL/paramH are the screen x/y; for key messages paramL is
// the virtual key in its low byte and the scan code in the next, paramH the
// repeat count (bit 15 set for an extended key).
struct EVENTMSG {
  UINT message;
  UINT paramL;
  UINT paramH;
  DWORD time;
  HWND hwnd;
};

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);

// ---- window classes
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* out);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
std::uintptr_t GetClassLongPtr(HWND hwnd, int index);
std::uintptr_t SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// ---- windows
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
  return CreateWindowEx(0, class_name, window_name, style, x, y, width, height, parent, menu, instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled before
BOOL ShowWindow(HWND hwnd, int command);    // returns whether it was visible before
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a popup
HWND SetParent(HWND hwnd, HWND new_parent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
// Own top-level windows first, then other TALO-layer processes' windows of the
// same user from the runtime registry (handles that only IsWindow,
// GetClassName and GetWindowThreadProcessId understand).
HWND FindWindow(LPCSTR class_name, LPCSTR window_name);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id);
BOOL BringWindowToTop(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// Pointer-sized: GWLP_WNDPROC, GWLP_USERDATA, GWLP_HWNDPARENT, GWLP_HINSTANCE,
// and every window-extra offset that holds a 32-bit long (offset 0 included).
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Properties: the name is a string or MAKEINTATOM of an atom; a string and its
// atom name the same property (case-insensitive).
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);

BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);

// ---- geometry
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPoint(HWND parent, POINT client);
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);

// ---- messages and the queue
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);
// Retrieval order: sent-from-nowhere first (none here), then posted messages in
// order, then input, then paint, then timers. A WM_QUIT ends GetMessage (0).
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
// Only the queue form: no handles (count 0), waits for input of `wake_mask`
// until the time-out; WAIT_OBJECT_0 when something arrived, else WAIT_TIMEOUT.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms, DWORD wake_mask);
DWORD GetQueueStatus(UINT flags);
BOOL InSendMessage();
LONG GetMessageTime();
// What the latest message taken carries: for a played event, the value its
// journal hook gave with set_played_extra_info; 0 for anything else.
LPARAM GetMessageExtraInfo();
DWORD GetMessagePos();  // MAKELONG of the screen x and y

UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);

// ---- timers
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- focus, activation, capture
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- keyboard
SHORT GetKeyState(int vk);       // as of the latest message taken from the queue
SHORT GetAsyncKeyState(int vk);  // the device now; bit 0: pressed since the previous call
BOOL GetKeyboardState(BYTE* state256);
BOOL SetKeyboardState(const BYTE* state256);  // the state GetKeyState and the messages read
int GetKeyNameText(LONG lParam, LPSTR buffer, int size);
UINT MapVirtualKey(UINT code, UINT map_type);

// ---- cursors
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR CreateCursor(HINSTANCE instance, int hot_x, int hot_y, int width, int height, const void* and_plane,
                     const void* xor_plane);
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
// Resource cursors ("NULLCURSOR") come from the program's resources; the
// resource layer installs the loader. It fills `shape` and returns true.
struct CURSOR_SHAPE;
using CURSOR_RESOURCE_LOADER = bool (*)(HINSTANCE instance, LPCSTR name, CURSOR_SHAPE* shape);
void set_cursor_resource_loader(CURSOR_RESOURCE_LOADER loader);

// ---- painting
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
BOOL LockWindowUpdate(HWND hwnd);

// ---- hooks (WH_JOURNALPLAYBACK and WH_GETMESSAGE; all threads = this one)
HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE instance, DWORD thread_id);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- message boxes and the bell
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);
// Tests and macro playback answer message boxes here instead of a user; the
// answer is the button id. Null restores the ordinary box.
using MESSAGE_BOX_ANSWER = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void set_message_box_answer(MESSAGE_BOX_ANSWER answer);
// On the headless display a box writes its text to the error stream and takes
// its default button; tests of the box itself ask for the real one here.
void set_message_box_modal_when_headless(bool modal);

// ---- clipboard (text; other formats are kept as handed in)
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);  // takes ownership of a global-memory handle
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

// ---- outside the Win32 vocabulary: what the layer's own users need
// The backing image of a top-level window (or the top-level window of a child);
// null for a window without one. Tests read pixels here.
SURFACE* window_surface(HWND hwnd);
// Where the window's client (0, 0) lies in its backing image.
POINT window_surface_origin(HWND hwnd);
// Shows what has been drawn outside WM_PAINT now (the queue does it at the
// latest at its next call).
void present_windows();
// Other descriptors a waiting queue call must wake for (DDE sockets): when
// `fd` is readable the queue calls `ready` (from inside GetMessage/PeekMessage).
using QUEUE_SOURCE_READY = void (*)(int fd, void* context);
void add_queue_source(int fd, QUEUE_SOURCE_READY ready, void* context);
void remove_queue_source(int fd);
// SIGINT, SIGTERM and SIGHUP blocked and read through a queue source: the
// handler runs from inside the queue call that saw one, with the signal's
// number. Null stops watching and unblocks them. False when it cannot watch.
using TERMINATION_HANDLER = void (*)(int signal);
bool watch_termination_signals(TERMINATION_HANDLER handler);
// A journal-playback hook calls it while producing an event (HC_GETNEXT): the
// value travels with the event's message (GetMessageExtraInfo).
void set_played_extra_info(LPARAM extra);
// Reads what the display has sent so far without taking a message: a poll of
// GetAsyncKeyState sees the keys pressed since.
void read_display_events_now();
// Destroys every window and clears the queue, timers, hooks, capture, focus,
// key state, classes, clipboard and menus: a fresh window manager for the next test.
void reset_window_manager();
// The due time of the earliest timer set; false when there is none (tests
// see by it that nothing is left ticking).
bool next_timer_due(DWORD* due);
