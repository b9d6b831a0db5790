// The metafile calls: recording DCs, the finished metafiles behind their
// handles, and the placeable header.
#include "platform/gdi/metafile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/clock.h"
#include "platform/base/lebytes.h"
#include "platform/base/constants.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/record.h"

namespace gdi {

namespace {

// Entries are keyed by DC handle. Each insertion or removal in this file is paired with a change
// of recorder_count, so the two must be changed together.
auto& recordings() { return gdi_state().recordings; }
auto& metafiles() { return gdi_state().metafiles; }

// The set is searched before the pointer is dereferenced, so a null, unknown or wrong-format
// handle gives null. A Windows metafile's handle given to DeleteEnhMetaFile therefore yields
// FALSE.
METAFILEOBJ* metafile_from(const void* handle, bool enhanced)
{
  auto* m = static_cast<METAFILEOBJ*>(const_cast<void*>(handle));
  return m && metafiles().count(m) && m->enhanced == enhanced ? m : nullptr;
}

// The file is opened before the DC is made, so a bad path fails with no DC to undo. An empty name
// counts as no name and records in memory.
HDC start(METAFORMAT format, LPCSTR file, RECORDING r)
{
  if (file && *file) {
    r.stream = std::fopen(file, "wb");
    if (!r.stream) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
    r.file = file;
  }
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) {
    if (r.stream) std::fclose(r.stream);
    return nullptr;
  }
  r.recorder = std::make_unique<METAREC>(dc, format);
  // finish writes this into the Windows metafile header as type 2 (disk) instead of 1 (memory).
  r.recorder->disk = r.stream != nullptr;
  recordings().emplace(dc, std::move(r));
  ++gdi_state().recorder_count;
  return dc;
}

// Ends a recording: the finished bits (written to the file when there is one),
// or null when the DC is not recording in `format` or the file cannot be written.
METAFILEOBJ* close(HDC dc, METAFORMAT format)
{
  auto it = recordings().find(dc);
  if (it == recordings().end() || it->second.recorder->format() != format) return nullptr;
  // Moved out before the entry is erased, because the recorder, frame and stream are still needed.
  // A DC of the other format has already been turned away and goes on recording.
  RECORDING r = std::move(it->second);
  recordings().erase(it);
  --gdi_state().recorder_count;
  auto m = std::make_unique<METAFILEOBJ>();
  m->enhanced = format == METAFORMAT::emf;
  // The description is two strings, each with its NUL.
  m->bits = r.recorder->finish(r.has_frame ? &r.frame : nullptr, r.description.data(), r.description.size());
  DeleteDC(dc);
  if (r.stream) {
    bool ok = std::fwrite(m->bits.data(), 1, m->bits.size(), r.stream) == m->bits.size();
    // fclose stands first so that the stream is closed even after a short write. It also flushes,
    // so a full disk may show up only here.
    ok = std::fclose(r.stream) == 0 && ok;
    if (!ok) {
      SetLastError(ERROR_DISK_FULL);
      return nullptr;
    }
  }
  // The object's address becomes the handle, and destroy frees it.
  METAFILEOBJ* raw = m.release();
  metafiles().insert(raw);
  return raw;
}

UINT bits_of(const METAFILEOBJ* m, UINT size, void* buffer)
{
  if (!m) return 0;
  auto n = static_cast<UINT>(m->bits.size());
  // A null buffer or size 0 asks for the size. For 100 bytes of metafile, size 99 copies nothing
  // and returns 0, while 200 copies 100 and returns 100.
  if (!buffer || size == 0) return n;
  if (size < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, m->bits.data(), n);
  return n;
}

BOOL destroy(METAFILEOBJ* m)
{
  if (!m) return FALSE;
  metafiles().erase(m);
  delete m;
  return TRUE;
}

}  // namespace

// The pointer belongs to the map entry and dies when the recording is closed, detached or dropped.
METAREC* find_recorder(HDC dc)
{
  auto it = recordings().find(dc);
  return it == recordings().end() ? nullptr : it->second.recorder.get();
}

// Records on a DC that already exists, where start makes its own. An unknown DC, or one already
// recording, is refused.
bool attach_recorder(HDC handle, SIZE device_size, SIZE mm_size)
{
  DC* dc = dc_from(handle);
  if (!dc || recordings().count(handle)) return false;
  RECORDING r;
  r.recorder = std::make_unique<METAREC>(handle, METAFORMAT::emf);
  r.recorder->device_size = device_size;
  r.recorder->mm_size = mm_size;
  // Taken before the move. The recorder lives on the heap, so its address stays the same when its
  // owner moves into the map.
  METAREC* rec = r.recorder.get();
  recordings().emplace(handle, std::move(r));
  ++gdi_state().recorder_count;
  // A clip set before the recording began belongs to the page too.
  if (dc->state.has_clip) {
    POINT a = to_logical(*dc, dc->state.clip.left, dc->state.clip.top);
    POINT b = to_logical(*dc, dc->state.clip.right, dc->state.clip.bottom);
    rec->intersect_clip(a.x, a.y, b.x, b.y);
  }
  return true;
}

// Leaves the DC alive. With no frame given, finish derives one from the bounds drawn; a DC that is
// not recording gives an empty vector.
std::vector<BYTE> detach_recorder(HDC handle)
{
  auto it = recordings().find(handle);
  if (it == recordings().end()) return {};
  std::vector<BYTE> bits = it->second.recorder->finish(nullptr, nullptr, 0);
  recordings().erase(it);
  --gdi_state().recorder_count;
  return bits;
}

// Abandons the recording without calling finish, so a file that start opened is closed with
// nothing written to it.
void drop_recorder(HDC dc)
{
  auto it = recordings().find(dc);
  if (it == recordings().end()) return;
  if (it->second.stream) std::fclose(it->second.stream);
  recordings().erase(it);
  --gdi_state().recorder_count;
}

}  // namespace gdi

using namespace gdi;

HDC CreateMetaFile(LPCSTR file) { return start(METAFORMAT::wmf, file, RECORDING{}); }

HMETAFILE CloseMetaFile(HDC dc) { return reinterpret_cast<HMETAFILE>(close(dc, METAFORMAT::wmf)); }

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer)
{
  return bits_of(metafile_from(metafile, false), size, buffer);
}

BOOL DeleteMetaFile(HMETAFILE metafile) { return destroy(metafile_from(metafile, false)); }

HDC CreateEnhMetaFile(HDC reference, LPCSTR file, const RECT* bounds, LPCSTR description)
{
  RECORDING r;
  if (bounds) {
    r.has_frame = true;
    r.frame = *bounds;
  }
  if (description) {
    std::size_t first = std::strlen(description);
    // The second string begins after the first one's NUL, and both NULs are kept: "App" and "Pic"
    // give 3 + 1 + 3 + 1 = 8 characters.
    std::size_t second = std::strlen(description + first + 1);
    r.description.assign(description, first + 1 + second + 1);
  }
  HDC ref = reference ? reference : CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!ref || !dc_from(ref)) return nullptr;
  SIZE px{GetDeviceCaps(ref, HORZRES), GetDeviceCaps(ref, VERTRES)};
  SIZE mm{GetDeviceCaps(ref, HORZSIZE), GetDeviceCaps(ref, VERTSIZE)};
  // The caller's reference DC is left alone; the sizes read from it are handed to the recorder
  // below.
  if (!reference) DeleteDC(ref);
  HDC dc = start(METAFORMAT::emf, file, std::move(r));
  if (dc) {
    METAREC* rec = find_recorder(dc);
    rec->device_size = px;
    rec->mm_size = mm;
  }
  return dc;
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) { return reinterpret_cast<HENHMETAFILE>(close(dc, METAFORMAT::emf)); }

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer)
{
  return bits_of(metafile_from(metafile, true), size, buffer);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) { return destroy(metafile_from(metafile, true)); }

std::array<BYTE, 22> placeable_metafile_header(SHORT left, SHORT top, SHORT right, SHORT bottom, WORD inch)
{
  std::array<BYTE, 22> h{};
  put_le32(&h[0], META_PLACEABLE_KEY);
  // handle 0 at 4
  put_le16(&h[6], static_cast<WORD>(left));
  put_le16(&h[8], static_cast<WORD>(top));
  put_le16(&h[10], static_cast<WORD>(right));
  put_le16(&h[12], static_cast<WORD>(bottom));
  put_le16(&h[14], inch);
  // reserved 0 at 16
  std::uint32_t sum = 0;
  // Covers the ten words at offsets 0 to 18, so it must run after those fields are filled and
  // before the checksum goes in at 20.
  for (std::size_t i = 0; i < 20; i += 2) sum ^= get_le16(&h[i]);
  put_le16(&h[20], sum);
  return h;
}
