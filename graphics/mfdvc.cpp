// The metafile export device.
#include "graphics/mfdvc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/kernel/memory.h"
#include "platform/user/user.h"
#include "winframe/sysutil_win.h"

MFDVC::MFDVC(const char* name, int16_t placeable_flag, int16_t enhanced_flag, int16_t erase_flag,
             int32_t background, int32_t resolution)
    : GDIDVC(nullptr, background, 0, resolution),
      file_name(copy_file_name(name)),
      enhanced(enhanced_flag),
      placeable(placeable_flag),
      erase(erase_flag)
{
  set_resolution(units_per_inch, units_per_inch, 0, 0, 0);
}

MFDVC::~MFDVC()
{
  end_page();
  std::free(file_name);
}

int16_t MFDVC::is_plotter() { return 0; }

void MFDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  GFXDVC::begin_page(box, world_origin);
  const int64_t w = int64_t(device_area.x2) - device_area.x1, h = int64_t(device_area.y2) - device_area.y1;
  if (enhanced) {
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateEnhMetaFile(display, file_name, nullptr, nullptr);
    if (!dc) {
      if (display) DeleteDC(display);
      device_error("Unable to open file:\n%s", file_name ? file_name : "");
      return;
    }
    ref_dc = dc;
    previous_map_mode = SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, units_per_inch, units_per_inch, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetViewportExtEx(dc, GetDeviceCaps(display, LOGPIXELSX), GetDeviceCaps(display, LOGPIXELSY), nullptr);
    DeleteDC(display);
  } else {
    // The placeable header's extents are 16-bit, as are all coordinates.
    if (w + 1 > WMF_MAX_EXTENT || h + 1 > WMF_MAX_EXTENT) {
      device_error("The area is too large for a Windows metafile: %lld by %lld units at %d units per inch; "
                   "at most %d units either way.\nChoose a smaller area or scale, or an enhanced metafile.",
                   static_cast<long long>(w + 1), static_cast<long long>(h + 1), int(units_per_inch),
                   int(WMF_MAX_EXTENT));
      return;
    }
    dc = CreateMetaFile((file_name && !placeable) ? file_name : nullptr);
    if (!dc) {
      device_error("Unable to open file:\n%s", file_name ? file_name : "");
      return;
    }
    ref_dc = GetDC(nullptr);
    previous_map_mode = SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, int(w), int(h), nullptr);
  }
  SetPolyFillMode(dc, WINDING);
  if (erase) erase_box(IBOX_EMPTY);
  GDIDVC::set_clip_box(device_area);
}

void MFDVC::end_page()
{
  if (!dc) return;
  SetMapMode(dc, previous_map_mode);
  if (enhanced)
    end_enhanced_metafile();
  else
    end_windows_metafile();
  dc = ref_dc = nullptr;
}

void MFDVC::end_enhanced_metafile()
{
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (!metafile) {
    device_error("Unable to open file:\n%s", file_name ? file_name : "");
    return;
  }
  if (file_name) {
    DeleteEnhMetaFile(metafile);
  } else if (!put_clipboard_data(CF_ENHMETAFILE, metafile)) {
    device_error("Unable to place enhanced metafile on clipboard!");
    DeleteEnhMetaFile(metafile);
  }
}

void MFDVC::end_windows_metafile()
{
  HMETAFILE metafile = CloseMetaFile(dc);
  HDC screen = ref_dc;
  const int32_t w = device_area.x2 - device_area.x1 + 1, h = device_area.y2 - device_area.y1 + 1;
  if (!metafile) {
    device_error("Unable to open file:\n%s", file_name ? file_name : "");
  } else if (file_name && placeable) {
    std::FILE* f = std::fopen(file_name, "wb");
    if (!f) {
      device_error("Unable to open file:\n%s", file_name);
    } else {
      const std::array<BYTE, 22> header = placeable_metafile_header(0, 0, SHORT(w), SHORT(h), WORD(units_per_inch));
      std::vector<BYTE> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
      GetMetaFileBitsEx(metafile, UINT(bits.size()), bits.data());
      bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
      ok = ok && std::fwrite(bits.data(), 1, bits.size(), f) == bits.size();
      ok = (std::fclose(f) == 0) && ok;
      if (!ok) device_error("Unable to write file:\n%s", file_name);
    }
    DeleteMetaFile(metafile);
  } else if (file_name) {
    DeleteMetaFile(metafile);
  } else {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* picture = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    if (picture) {
      // Hundredths of a millimetre.
      *picture = METAFILEPICT{MM_ANISOTROPIC, LONG(w * 2540.0 / 600), LONG(h * 2540.0 / 600), metafile};
      GlobalUnlock(block);
    }
    if (!picture || !put_clipboard_data(CF_METAFILEPICT, block)) {
      device_error("Unable to place metafile on to clipboard!");
      if (block) GlobalFree(block);
      DeleteMetaFile(metafile);
    }
  }
  if (screen) ReleaseDC(nullptr, screen);
}
