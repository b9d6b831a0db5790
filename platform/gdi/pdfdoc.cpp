// The document's objects, written in order with their offsets kept for the
// cross-reference table; page contents and patterns deflated at zlib's fast
// level (vector content shrinks about fourfold either way).
#include "platform/gdi/pdfdoc.h"

#include <zlib.h>

#include <cstdio>

#include "platform/gdi/fonts.h"
#include "platform/gdi/pdfnum.h"

namespace gdi {

namespace {

// A text string: literal when plain ASCII, else UTF-16BE from the UTF-8 given.
std::string text_string(const std::string& s)
{
  bool plain = true;
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) plain = false;
  std::string out;
  if (plain) {
    out += '(';
    for (char c : s) {
      // Parentheses delimit a PDF literal and the backslash escapes, so each needs a backslash
      // before it.
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    return out + ')';
  }
  // FEFF is the byte order mark that tells a reader the hex digits are UTF-16BE.
  out = "<FEFF";
  char hex[8];
  auto unit = [&](unsigned u) {
    std::snprintf(hex, sizeof hex, "%04X", u & 0xFFFF);
    out += hex;
  };
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned u = c, extra = 0;
    if (c >= 0xF0 && c < 0xF8)
      u = c & 0x07, extra = 3;
    else if (c >= 0xE0)
      u = c & 0x0F, extra = 2;
    else if (c >= 0xC0)
      u = c & 0x1F, extra = 1;
    else if (c >= 0x80)
      u = 0xFFFD;  // a stray continuation byte
    ++i;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 << 6 | 29 hex = E9. A
    // byte of another kind ends the loop unread and starts the next character.
    for (; extra && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; --extra, ++i)
      u = u << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
    if (extra) u = 0xFFFD;  // cut short
    // Values beyond 16 bits need a surrogate pair: 1F600 less 10000 is F600, which gives D83D and
    // DE00.
    if (u >= 0x10000 && u < 0x110000) {
      unit(0xD800 + ((u - 0x10000) >> 10));
      unit(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      unit(u < 0x110000 ? u : 0xFFFD);
    }
  }
  return out + '>';
}

std::string ref(int object) { return std::to_string(object) + " 0 R"; }

}  // namespace

std::string deflate_fast(const std::string& data)
{
  z_stream z{};
  std::string out;
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return out;
  // deflateBound is the worst-case size, so a single Z_FINISH call has room for everything; the
  // later resize cuts the string to the bytes produced.
  out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Numbers 1 to 4 are reserved before any output, so pages can refer to the tree and resources that
// finish writes last. The header goes out first, which keeps each object's offset above 0, the
// value that marks an unwritten one. Its line of high bytes tells tools that the file is binary.
PDFDOC::PDFDOC(WRITE w, void* c, const std::string& title) : write(w), context(c)
{
  catalog = reserve();
  pages = reserve();
  resources = reserve();
  info = reserve();
  put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  object(info, "<< /Title " + text_string(title) + " /Producer (TALO) >>");
}

// One failed write clears good, and no later call reaches the callback; offset still advances, but
// finish will return false.
void PDFDOC::put(const void* data, std::size_t size)
{
  if (good && size && !write(context, data, size)) good = false;
  offset += size;
}

void PDFDOC::put(const std::string& s) { put(s.data(), s.size()); }

void PDFDOC::object(int number, const std::string& body)
{
  // Objects are not written in numeric order, so the list grows to fit and gaps stay 0. The offset
  // is noted before the bytes go out, since the table must point at the object's start.
  if (offsets.size() <= static_cast<std::size_t>(number)) offsets.resize(static_cast<std::size_t>(number) + 1, 0);
  offsets[static_cast<std::size_t>(number)] = offset;
  put(std::to_string(number) + " 0 obj\n" + body + "\nendobj\n");
}

void PDFDOC::stream(int number, const std::string& dict, const std::string& data)
{
  // Deflated first, because the dictionary ahead of the data has to state the packed size.
  std::string packed = deflate_fast(data);
  if (offsets.size() <= static_cast<std::size_t>(number)) offsets.resize(static_cast<std::size_t>(number) + 1, 0);
  offsets[static_cast<std::size_t>(number)] = offset;
  put(std::to_string(number) + " 0 obj\n<< " + dict + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
      " >>\nstream\n");
  put(packed);
  put("\nendstream\nendobj\n");
}

void PDFDOC::page_geometry(double height_pt, int dpi)
{
  page_height = height_pt;
  page_dpi = dpi > 0 ? dpi : 600;
}

// Scales pixels to points and flips y: at 600 dpi k is 0.12, so on a page 842 points high row 0
// lands at 842 and row 600 at 770.
std::string PDFDOC::page_matrix() const
{
  std::string m;
  const double k = 72.0 / page_dpi;
  pdf_number(m, k, 4);
  m += " 0 0 ";
  pdf_number(m, -k, 4);
  m += " 0 ";
  pdf_number(m, page_height, 3);
  return m;
}

void PDFDOC::end_page(double width_pt, double height_pt, const std::string& content)
{
  int contents = reserve(), page = reserve();
  stream(contents, "", content);
  std::string box;
  box += "[0 0 ";
  pdf_number(box, width_pt, 3);
  box += ' ';
  pdf_number(box, height_pt, 3);
  box += ']';
  object(page, "<< /Type /Page /Parent " + ref(pages) + " /MediaBox " + box + " /Resources " + ref(resources) +
                   " /Contents " + ref(contents) + " >>");
  // The order of end_page calls becomes the page order, as finish lists these numbers in /Kids.
  page_objects.push_back(page);
}

// Faces that fail are cached too, so they are not tried again; they also count towards the next
// name, so F2 may exist without F1. The returned pointer stays good because map nodes do not move
// and none is erased. The object number is only reserved here; finish writes the object.
const PDFDOC::FONTRES* PDFDOC::font(const FONTINST& fi)
{
  auto key = std::make_tuple(fi.file, fi.index);
  auto it = fonts.find(key);
  if (it == fonts.end()) {
    EMBED e;
    e.file = fi.file;
    e.index = fi.index;
    if (truetype_widths(fi.file, fi.index, e.res.widths)) {
      e.usable = true;
      e.res.name = "F" + std::to_string(fonts.size() + 1);
      e.object = reserve();
    }
    it = fonts.emplace(key, e).first;
  }
  return it->second.usable ? &it->second.res : nullptr;
}

std::string PDFDOC::hatch(int style, COLORREF ink, long paper)
{
  // Page height and dpi belong to the key because the pattern's matrix contains them; the same
  // hatch on a page of another size needs its own pattern.
  auto key = std::make_tuple(style, ink, paper, page_height, page_dpi);
  auto it = patterns.find(key);
  if (it != patterns.end()) return it->second.name;
  PATTERN p{"P" + std::to_string(patterns.size() + 1), reserve()};
  // Pattern space is the page's pixels, y down; a pattern's matrix is from the page's own space.
  std::string cells;
  if (paper >= 0) {
    pdf_rgb(cells, static_cast<COLORREF>(paper));
    cells += " rg 0 0 8 8 re f\n";
  }
  pdf_rgb(cells, ink);
  cells += " rg\n";
  const int h = style >= 0 && style < 6 ? style : 0;
  // Bit 0x80 is x 0 and bit 0x01 is x 7; each set bit becomes a unit square, and the closing f
  // fills them together.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (HATCHES[h][y] & (0x80 >> x)) cells += std::to_string(x) + ' ' + std::to_string(y) + " 1 1 re\n";
  cells += "f\n";
  const std::string dict =
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 "
      "/YStep 8 /Resources << >> /Matrix [" +
      page_matrix() + ']';
  stream(p.object, dict, cells);
  patterns.emplace(key, p);
  return p.name;
}

bool PDFDOC::finish()
{
  std::string fontdict, patterndict;
  // Fonts come before the table because embedding reserves more numbers and writes more objects.
  // embed_truetype returns false before writing anything, so the fallback can take the same object
  // number.
  for (auto& [key, e] : fonts) {
    if (!e.usable) continue;
    if (!embed_truetype(*this, e.object, e.file, e.index))  // the file went away meanwhile
      object(e.object, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    fontdict += " /" + e.res.name + ' ' + ref(e.object);
  }
  for (auto& [key, p] : patterns) patterndict += " /" + p.name + ' ' + ref(p.object);
  object(resources, "<< /Font <<" + fontdict + " >> /Pattern <<" + patterndict + " >> >>");
  std::string kids;
  for (int k : page_objects) kids += ref(k) + ' ';
  object(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_objects.size()) + " >>");
  object(catalog, "<< /Type /Catalog /Pages " + ref(pages) + " >>");
  // Taken before the table is written, as startxref must give the table's own position.
  const std::size_t xref = offset;
  offsets.resize(static_cast<std::size_t>(next), 0);
  std::string table = "xref\n0 " + std::to_string(next) + "\n0000000000 65535 f \n";
  char line[48];
  // Cross-reference entries must be exactly 20 bytes, hence the zero padding and the space before
  // each newline.
  for (int i = 1; i < next; ++i) {
    std::size_t at = offsets[static_cast<std::size_t>(i)];
    if (at)
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    else
      std::snprintf(line, sizeof line, "0000000000 65535 f \n");  // reserved, never written
    table += line;
  }
  table += "trailer\n<< /Size " + std::to_string(next) + " /Root " + ref(catalog) + " /Info " + ref(info) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  put(table);
  return good;
}

}  // namespace gdi
