// Not for use outside platform/gdi.
// The recording side of a metafile DC. A recording DC is an ordinary
// information DC (its state, selections and mapping kept as usual) with a
// recorder attached: the drawing calls hand their arguments to the recorder
// instead of the rasteriser, and the calls that change the saved-state stack
// or the clip tell it first. The recorder writes the DC's attributes lazily,
// just before the drawing record that needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/gdi/dcattrs.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdistate.h"

namespace gdi {

struct DC;
struct OBJECT;

enum class METAFORMAT { wmf, emf };
enum class PATHOP { begin, end, abort, close_figure, stroke, fill, stroke_and_fill };

// What the player's DC holds at a point of the record stream.
struct PLAYERSTATE : DCATTRS {
  int pen = -1;  // object slot; -1 = the DC's initial object
  int brush = -1;
  int font = -1;
  bool clipped = false;
  RECT clip{0, 0, 0, 0};  // logical, normalised
};

class METAREC {
 public:
  METAREC(HDC dc, METAFORMAT format);

  bool disk = false;             // a Windows metafile headed for a file
  SIZE device_size{1280, 1024};  // the reference device, pixels and millimetres
  SIZE mm_size{338, 270};

  HDC handle() const { return dc_handle; }
  METAFORMAT format() const { return kind; }

  // ---- drawing: recorded instead of painted
  BOOL line_to(int x, int y);
  BOOL polyline(const POINT* points, int count);
  BOOL polyline_to(const POINT* points, DWORD count);
  BOOL poly_bezier(const POINT* points, DWORD count);
  BOOL poly_bezier_to(const POINT* points, DWORD count);
  BOOL rectangle(int left, int top, int right, int bottom);
  BOOL ellipse(int left, int top, int right, int bottom);
  BOOL round_rect(int left, int top, int right, int bottom, int width, int height);
  BOOL arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
  BOOL polygon(const POINT* points, int count);
  BOOL poly_polygon(const POINT* points, const int* counts, int polygons);
  COLORREF set_pixel(int x, int y, COLORREF colour);
  BOOL text_out(int x, int y, const char* text, int length);
  BOOL ext_text_out(int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const int* dx);
  BOOL path(PATHOP op);

  // ---- state-stack and clip calls: recorded, then carried out by the DC
  // False refuses the call (a value that does not fit the format).
  bool save_dc();
  bool restore_dc(int saved);
  bool intersect_clip(int left, int top, int right, int bottom);
  bool select_clip(HRGN region);
  // The clip in logical units; without one, everything the format can hold.
  int clip_box(RECT* rect) const;

  // ---- finishing: the whole metafile, header first
  std::vector<BYTE> finish(const RECT* frame, const char* description, std::size_t description_length);

 private:
  struct SLOT {
    UINT kind = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT; 0 = free
    std::vector<BYTE> body;
    std::uint64_t used = 0;
  };
  struct LEVEL {
    bool app = true;  // a SaveDC of the caller's, or one the clip took
    PLAYERSTATE player;
  };

  DC& dc() const;
  bool fits(long long v) const;
  bool fit_points(const POINT* points, std::size_t count) const;
  // Writes what the player must change to match the DC's state.
  bool sync();
  bool sync_position();
  int select_slot(UINT kind, const std::vector<BYTE>& body, int stock_index);
  void evict(UINT kind);
  struct SYNCED;
  static bool same_value(UINT kind, const OBJECT* object, const SYNCED& last);
  static void keep_value(UINT kind, const OBJECT* object, SYNCED& last);
  // The object's record fields into `body` (its old bytes go).
  void object_body(UINT kind, const OBJECT* object, std::vector<BYTE>& body) const;
  bool in_use(int slot) const;

  // ---- record building
  void begin(DWORD type);
  void end();
  void u8(BYTE v) { out.push_back(v); }
  void u16(unsigned v);
  void u32(DWORD v);
  void s16(int v) { u16(static_cast<unsigned>(v) & 0xFFFF); }
  void s32(long v) { u32(static_cast<DWORD>(v)); }
  void rectl(const RECT& r);
  void simple(DWORD type, std::initializer_list<long> args);

  // ---- enhanced-metafile bounds, device units, inclusive
  RECT device_box(const POINT* points, std::size_t count, bool pen) const;
  RECT text_box(int x, int y, const char* text, int length) const;
  void add_bounds(const RECT& box);
  void emf_poly(DWORD type, const POINT* points, std::size_t count, bool pen);
  BOOL point_list(DWORD wmf_type, DWORD emf_type, const POINT* points, int count);
  void begin_box(DWORD type, int left, int top, int right, int bottom);
  bool record_text(int x, int y, UINT options, const RECT* rect, const char* text, int length, const int* dx, bool ext);

  HDC dc_handle;
  METAFORMAT kind;
  std::vector<BYTE> out;  // records after the header
  std::size_t record_start = 0;
  std::size_t records = 0;
  std::size_t max_record = 0;  // bytes
  PLAYERSTATE player;
  std::vector<LEVEL> levels;
  std::vector<SLOT> slots;
  std::vector<BYTE> body_scratch;  // kept between records: sync builds the bodies it compares
  // What the last sync had the player hold for pens, brushes and fonts: an
  // object unchanged since, with the player still on its code, needs no body.
  struct SYNCED {
    const OBJECT* object = nullptr;
    int code = -1;
    long a = 0, b = 0, c = 0;  // a pen's or brush's fields
    LOGFONT font{};
  };
  SYNCED synced[3];
  std::size_t slot_peak = 0;
  std::uint64_t clock = 0;
  RECT bounds{0, 0, -1, -1};
  bool drawn = false;
  bool in_path = false;
  bool path_done = false;
  RECT path_box{0, 0, -1, -1};
};

METAREC* find_recorder(HDC dc);
inline METAREC* recorder_of(HDC dc) { return gdi_state().recorder_count ? find_recorder(dc) : nullptr; }
// A printer DC's page: its drawing recorded as an enhanced metafile from
// attach to detach, which answers the whole metafile.
bool attach_recorder(HDC dc, SIZE device_size, SIZE mm_size);
std::vector<BYTE> detach_recorder(HDC dc);
// A recording DC deleted with DeleteDC instead of being closed.
void drop_recorder(HDC dc);

}  // namespace gdi
