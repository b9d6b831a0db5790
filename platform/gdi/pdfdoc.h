// A PDF document written as its pages come: each page's content stream,
// deflated, goes out at end_page; the fonts, tiling patterns and the page
// tree follow at finish. Not for use outside platform/gdi.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gdi/internal.h"

namespace gdi {

struct FONTINST;

class PDFDOC {
 public:
  // Where the bytes go; false stops all further writing.
  using WRITE = bool (*)(void* context, const void* data, std::size_t size);
  PDFDOC(WRITE write, void* context, const std::string& title);

  // A page of w by h points and its content stream.
  void end_page(double width_pt, double height_pt, const std::string& content);
  // The page tree, the resources, the cross-reference table and the trailer.
  bool finish();
  bool ok() const { return good; }

  // An embedded TrueType face: its resource name ("F1") and the widths its
  // dictionary gives codes 0-255 (Windows-1252), in 1/1000 em; null when the
  // face cannot be embedded (its glyphs are then drawn as outlines).
  struct FONTRES {
    std::string name;
    int widths[256];
  };
  const FONTRES* font(const FONTINST& fi);
  // The resource name of an 8 by 8 pixel tiling of a hatch in `ink`, on
  // `paper` (or clear when paper is -1), repeating from the page's corner.
  std::string hatch(int style, COLORREF ink, long paper);
  // The page being drawn, and the matrix from its pixels (y down) to its points.
  void page_geometry(double height_pt, int dpi);
  std::string page_matrix() const;

  // Objects: a number, then its body; a stream is deflated.
  int reserve() { return next++; }
  void object(int number, const std::string& body);
  void stream(int number, const std::string& dict, const std::string& data);

 private:
  void put(const std::string& s);
  void put(const void* data, std::size_t size);

  struct EMBED {
    bool usable = false;
    FONTRES res;
    int object = 0;
    std::string file;
    int index = 0;
  };
  struct PATTERN {
    std::string name;
    int object = 0;
  };

  WRITE write;
  void* context;
  bool good = true;
  std::size_t offset = 0;
  std::vector<std::size_t> offsets;  // by object number; 0 not written
  int next = 1;
  int catalog, pages, resources, info;
  std::vector<int> page_objects;
  std::map<std::tuple<std::string, int>, EMBED> fonts;
  std::map<std::tuple<int, COLORREF, long, double, int>, PATTERN> patterns;
  double page_height = 0;
  int page_dpi = 600;
};

// A TrueType face as a simple font: false when the face is no single
// TrueType font with a Unicode map. `widths` as FONTRES holds them.
bool truetype_widths(const std::string& file, int index, int widths[256]);
// Its font dictionary (at `object`), descriptor and whole font file.
bool embed_truetype(PDFDOC& doc, int object, const std::string& file, int index);

// A character's outline as path operators (m, l, c, h): ems, y up, through
// the matrix [a b c d e f]; false when the face has no outline for it.
bool glyph_path(std::string& out, const FONTINST& fi, unsigned char c, const double m[6]);

// Deflates at the fast level.
std::string deflate_fast(const std::string& data);

}  // namespace gdi
