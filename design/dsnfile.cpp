// The design file: header, configuration, caches, circuits, the circuit
// table, the sheet instances and the trailer; the snapshots of undo and
// autosave; circuits kept in module files of their own.
#include "design/dsnfile.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "design/compobj.h"
#include "design/converter.h"
#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/dsnsvc.h"
#include "design/libcache.h"
#include "design/objrec.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/filestream.h"
#include "foundation/memstream.h"
#include "graphics/gfxobj.h"
#include "platform/base/lebytes.h"

// Folders separated by semicolons; null or empty means the design's own folder.
const char* design_module_path = "";

namespace {

// The size counts the closing zero, which is stored and compared as well: 20 characters and the
// zero make 21 bytes.
const char DESIGN_SIGNATURE[21] = "TALO SCHEMATIC FILE\x1A";
const char CIRCUIT_SIGNATURE[19] = "TALO CIRCUIT FILE\x1A";
// The writer pads with zeros up to this offset and the reader seeks straight to it, so everything
// before it must fit in 256 bytes.
constexpr int32_t CONFIG_OFFSET = 256;
constexpr int OLDEST_VERSION = 300;
// These bounds apply to the header's format field, not to its version field, which is written as
// 404.
constexpr int NEWEST_VERSION = 401;
constexpr uint8_t EDITOR_STATE_KIND = 1;

// FILE sends module circuits to their own files and records offsets in the design. SNAPSHOT keeps
// every loaded circuit in the one stream and leaves both alone.
enum class MODE { FILE, SNAPSHOT };

uint16_t u16(STREAM& in, const char* what) { return uint16_t(read_int16(in, what)); }
uint32_t u32(STREAM& in, const char* what) { return uint32_t(read_int32(in, what)); }

// Restores the position, so it can be called in the middle of a read.
int64_t stream_size(STREAM& in)
{
  const int64_t here = in.tell();
  in.seek(0, 2);
  const int64_t end = in.tell();
  in.seek(here, 0);
  return end;
}

// An offset read from the file must lie inside it.
void seek_checked(STREAM& in, uint32_t offset, const char* what)
{
  const int64_t size = stream_size(in);
  if (int64_t(offset) >= size) {
    char a[32], b[32];
    raise_stream_error(in, "the %s %s lies past the end of the file (%s bytes)", what, group_digits(offset, a),
                       group_digits(size, b));
  }
  in.seek(offset, 0);
}

std::string folder_of(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  // "d/x" gives "d", "x" gives "." and "/x" gives "/", where the slash itself has to be kept.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

// Empty entries are dropped, so "a;;b" gives two folders. The list never comes back empty, which
// write_module_file relies on when it takes the front.
std::vector<std::string> module_folders(const DESIGNDOC& design)
{
  std::vector<std::string> list;
  const std::string folders = design_module_path ? design_module_path : "";
  size_t from = 0;
  while (from <= folders.size()) {
    size_t end = folders.find(';', from);
    if (end == std::string::npos) end = folders.size();
    if (end > from) list.push_back(folders.substr(from, end - from));
    from = end + 1;
  }
  if (list.empty()) list.push_back(folder_of(design.file_name));
  return list;
}

// The file of that name in the folder, its case ignored; empty when none.
std::string find_in_folder(const std::string& folder, const char* name)
{
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = readdir(dir))
    if (strcasecmp(e->d_name, name) == 0) {
      // The name is returned as the directory spells it, so it also opens where file names are
      // case-sensitive.
      found = folder + "/" + e->d_name;
      break;
    }
  closedir(dir);
  return found;
}

// A circuit whose name may be a module file and that is kept in one.
bool kept_in_module(const SHEETDATA& data) { return data.external && is_module_name(data.name); }

// A file that cannot be opened and an empty one both come back as no bytes.
std::vector<uint8_t> read_whole_file(const std::string& path)
{
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

// --- Writing.

void write_circuit_record(SHEETDATA& data, MEMSTREAM& out, int64_t base)
{
  // The fields from here on must keep the order in which read_circuit_record takes them.
  out.write(CIRCUIT_SIGNATURE, int32_t(sizeof CIRCUIT_SIGNATURE));
  write_int16(data.next_object_id, out);
  write_int16(data.next_pin_text_id, out);
  write_int16(data.next_child_id, out);
  write_int32(data.width, out);
  write_int32(data.height, out);
  write_int16(data.spare, out);
  write_objects_into(data.objects, out, base, 0);
}

// The circuit's module file, written whole; whether it was.
bool write_module_file(const DESIGNDOC& design, SHEETDATA& data)
{
  // A file already present in any module folder is overwritten where it lies; only a new one goes
  // to the first folder.
  std::string path = find_module_file(design, data);
  if (path.empty()) path = module_folders(design).front() + "/" + data.module_file_name();
  MEMSTREAM out;
  write_circuit_record(data, out, 0);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f != nullptr;
  if (f) {
    written = std::fwrite(out.buffer(), 1, size_t(out.size()), f) == size_t(out.size());
    // fclose stands first so that the file is closed even after a short write, and a failure while
    // flushing at the close counts too.
    written = std::fclose(f) == 0 && written;
  }
  if (!written) dsn_message('E', "Cannot open external file \"%s\"!", path.c_str());
  return written;
}

// Room for the whole design at once, so that a large one is not copied
// from block to block as it grows.
void reserve_for(const DESIGNDOC& design, MEMSTREAM& out)
{
  int64_t objects = 0;
  for (auto& data : design.circuits)
    if (data->loaded) objects += int64_t(data->objects.count()) + data->wires.count();
  // 1000 objects ask for 65536 + 128000 = 193536 bytes. The sum is 64-bit and capped before the
  // cast, so it cannot overflow.
  out.grow(int32_t(std::min<int64_t>(65536 + objects * 128, INT32_MAX / 2)));
}

void write_design_into(DESIGNDOC& design, MEMSTREAM& out, MODE mode, const uint8_t* editor_state)
{
  reserve_for(design, out);
  DSNHEADER& h = design.header;
  h.modified = DESIGNDOC::clock();
  copy_bounded(h.modified_text, sizeof h.modified_text, c_locale_date(h.modified).c_str());
  h.version = 404;
  h.format = 401;
  h.zero = 0;
  // Has to come before the roots are written below, so that the current instance goes out with its
  // annotation up to date.
  if (SHEETINST* current = design.current()) current->store_annotation();
  out.write(DESIGN_SIGNATURE, int32_t(sizeof DESIGN_SIGNATURE));
  h.write(out);
  write_int32(program_unit_divisor, out);
  write_int32(int32_t(design.backannotation_number), out);
  while (out.tell() < CONFIG_OFFSET) out.putc(0);
  (design_config_io.write ? design_config_io.write : write_kept_design_config)(out);
  symbol_library_cache().save(out);
  device_cache().save(out);

  // The table's offset is unknown until the circuits are written, so a zero holds its place and is
  // patched afterwards.
  const int64_t table_slot = out.tell();
  write_int32(0, out);
  std::vector<uint32_t> offsets;
  for (auto& data : design.circuits) {
    // Zero means that this stream has no record of the circuit. No real record can start there,
    // since the signature does.
    uint32_t offset = 0;
    if (!data->loaded) {
      offset = 0;
    } else if (mode == MODE::FILE && kept_in_module(*data)) {
      write_module_file(design, *data);
    } else {
      offset = uint32_t(out.tell());
      write_circuit_record(*data, out, 0);
    }
    // A snapshot's offsets refer to another stream, so they must not replace those of the design
    // file.
    if (mode == MODE::FILE) data->file_offset = int32_t(offset);
    offsets.push_back(offset);
  }
  // The buffer's address is asked for only now, because the writes since the slot was made may
  // have moved it.
  put_le32(out.buffer() + table_slot, uint32_t(out.tell()));

  write_int16(int(design.circuits.size()), out);
  for (size_t i = 0; i < design.circuits.size(); ++i) {
    const SHEETDATA& data = *design.circuits[i];
    write_pstring(data.name, out);
    // In a snapshot a loaded module circuit has both this flag and an offset; read_circuit tries
    // the offset first, so the snapshot's contents win over the module file.
    write_int16(kept_in_module(data) ? 1 : 0, out);
    write_int32(int32_t(offsets[i]), out);
  }
  write_int16(int(design.roots.size()), out);
  for (auto& root : design.roots) root->write(out);

  // sheet_ordinal counts from 1 and the file from 0. An absent sheet gives -1, which is stored as
  // 0.
  const int ordinal = design.current() ? design.sheet_ordinal(design.current()) - 1 : 0;
  write_int16(ordinal > 0 ? ordinal : 0, out);
  if (mode == MODE::SNAPSHOT) return;
  // Size and kind are written even without a state, so a file's trailer has at least 2 + 4 + 1 = 7
  // bytes, the length read_trailer tests for.
  write_int32(editor_state ? EDITOR_STATE_SIZE : 0, out);
  out.putc(EDITOR_STATE_KIND);
  if (editor_state) out.write(editor_state, EDITOR_STATE_SIZE);
}

int emit(MEMSTREAM& out, STREAM& stream) { return stream.write(out.buffer(), out.size()) == out.size() ? 1 : 0; }

// --- Reading.

// Reads the circuit from in at its position; whether its signature was there.
bool read_circuit_record(SHEETDATA& data, STREAM& in)
{
  char signature[sizeof CIRCUIT_SIGNATURE];
  // A wrong signature leaves the circuit as it was and not loaded, with a message instead of an
  // error, so the rest of the design can still be read.
  if (in.read(signature, int32_t(sizeof signature)) != int32_t(sizeof signature) ||
      std::strncmp(signature, CIRCUIT_SIGNATURE, sizeof signature) != 0) {
    dsn_message('E', "Circuit file is corrupt!");
    return false;
  }
  data.next_object_id = u16(in, "a circuit record");
  data.next_pin_text_id = u16(in, "a circuit record");
  data.next_child_id = u16(in, "a circuit record");
  // Sizes are stored in the units of the file, so file_unit_factor must be set before a circuit is
  // read.
  data.width = rescaled(read_int32(in, "a circuit's sheet size"), file_unit_factor, program_unit_divisor);
  data.height = rescaled(read_int32(in, "a circuit's sheet size"), file_unit_factor, program_unit_divisor);
  data.spare = u16(in, "a circuit record");
  read_objects(data.objects, data.wires, in, 0);
  data.loaded = 1;
  return true;
}

void read_module_file(DESIGNDOC& design, SHEETDATA& data)
{
  const std::string path = find_module_file(design, data);
  if (path.empty()) {
    dsn_message('E', "Cannot open external file \"%s\"!", data.module_file_name());
    return;
  }
  std::vector<uint8_t> bytes = read_whole_file(path);
  MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
  in.set_name(path.c_str());
  read_circuit_record(data, in);
}

void read_circuit(DESIGNDOC& design, SHEETDATA& data, STREAM& in)
{
  if (data.loaded) return;
  // The order matters: a record inside the stream is preferred, and the module file is only used
  // when there is none.
  if (data.file_offset) {
    seek_checked(in, uint32_t(data.file_offset), "circuit offset");
    read_circuit_record(data, in);
  } else if (data.external) {
    read_module_file(design, data);
  }
  design_state.sheet_width = data.width * program_unit_divisor;
  design_state.sheet_height = data.height * program_unit_divisor;
}

void read_table(DESIGNDOC& design, STREAM& in)
{
  seek_checked(in, u32(in, "the circuit table's offset"), "circuit table offset");
  const int64_t size = stream_size(in);
  for (uint16_t n = u16(in, "the circuit table"); n > 0; --n) {
    char name[SHEETDATA::NAME_SIZE];
    char text[256];
    read_pstring(text, in);
    // A name longer than the field is cut, so the lookup below works with the shortened name.
    copy_bounded(name, sizeof name, text);
    const uint16_t external = u16(in, "a circuit table entry");
    const uint32_t offset = u32(in, "a circuit table entry");
    // Every entry is checked before the first circuit is read. Offset 0 passes, as it stands for
    // no record here.
    if (int64_t(offset) >= size) {
      char a[32];
      raise_stream_error(in, "the circuit %s has its record at offset %s, past the end of the file", name,
                         group_digits(offset, a));
    }
    SHEETDATA* data = design.find_or_make_sheetdata(name);
    data->external = external ? 1 : 0;
    data->file_offset = int32_t(offset);
    // Marks the circuit as still to be read; without this read_circuit would return at once for
    // one that already existed.
    data->loaded = 0;
  }
}

SHEETDATA* find_circuit(DESIGNDOC& design, const char* name)
{
  // Unlike find_or_make_sheetdata this creates nothing, so an instance that names an unknown
  // circuit gets null from the finder.
  for (auto& c : design.circuits)
    if (strcasecmp(c->name, name) == 0) return c.get();
  return nullptr;
}

// Checks the header; the result when the stream is no current design.
int read_header(DESIGNDOC& design, STREAM& in, int& version)
{
  in.rewind();
  char signature[sizeof DESIGN_SIGNATURE];
  if (in.read(signature, int32_t(sizeof signature)) != int32_t(sizeof signature) ||
      std::strncmp(signature, DESIGN_SIGNATURE, sizeof signature) != 0)
    return DESIGN_CORRUPT;
  int32_t scale = 0;
  // The format sits inside the header, so the header is read before the version is judged; a
  // refused file has therefore already replaced the design's header.
  in_record(in, "design header", -1, sizeof signature, [&] {
    design.header.read(in);
    scale = read_int32(in, "the design's unit scale");
    design.backannotation_number = u32(in, "the back-annotation number");
  });
  version = design.header.format;
  if (scale <= 0) raise_stream_error(in, "the design's unit scale %d is not a scale", scale);
  // The coordinate readers scale by this from now on. UNITSCOPE in the caller puts the earlier
  // factor back.
  file_unit_factor = scale;
  if (version > NEWEST_VERSION) return DESIGN_NEWER;
  if (version < OLDEST_VERSION) return DESIGN_TOO_OLD;
  return DESIGN_READ;
}

const char* edition_converter(const char* name)
{
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  // A slash after the last dot means the dot belongs to a folder, as in "a.qlt/x", and the file
  // has no extension.
  if (!dot || std::strchr(dot, '/')) return nullptr;
  if (strcasecmp(dot, ".QLT") == 0 || strcasecmp(dot, ".VNT") == 0) return VENTOR_CONVERTER;
  if (strcasecmp(dot, ".PQT") == 0) return PICTORIN_CONVERTER;
  return nullptr;
}

void read_trailer(STREAM& in, MODE mode, DSNTRAILER& trailer)
{
  const int64_t left = stream_size(in) - in.tell();
  // A stream that ends here has no trailer, and the caller's defaults stand.
  if (left < 2) return;
  trailer.ordinal = u16(in, "the trailer");
  if (mode == MODE::SNAPSHOT || left < 7) return;
  const uint32_t size = u32(in, "the trailer");
  const int kind = in.getc();
  // Both size and kind must match; a state of another form is ignored and the design still loads.
  if (size == uint32_t(EDITOR_STATE_SIZE) && kind == EDITOR_STATE_KIND) {
    in.read_exact(trailer.editor_state, EDITOR_STATE_SIZE, "the editor's state");
    trailer.has_editor_state = 1;
  }
}

void select_stored_sheet(DESIGNDOC& design, int ordinal)
{
  // Stored ordinals count from 0, so one equal to the number of sheets is already out of range and
  // falls back to the first root.
  if (ordinal < design.count_sheets())
    design.select_by_ordinal(ordinal);
  else if (!design.roots.empty())
    design.select_sheet(design.roots.front().get());
}

// Keeps the factor the coordinate readers scale by for the read's lifetime.
struct UNITSCOPE {
  int32_t saved = file_unit_factor;
  ~UNITSCOPE() { file_unit_factor = saved; }
};

int read_design_from(DESIGNDOC& design, MEMSTREAM& input, MODE mode, DSNTRAILER* trailer, int64_t& end)
{
  UNITSCOPE units;
  // The old design is gone from here on, even if the read then fails.
  design.clear();
  design.load_circuit = load_circuit;
  begin_conversions();
  std::unique_ptr<MEMSTREAM> converted;
  STREAM* in = &input;
  const char* pending = edition_converter(input.name() ? input.name() : design.file_name.c_str());
  int version = 200;
  bool converted_once = false;
  for (;;) {
    // A file known by its extension is converted before its header is examined. A format 350 file
    // goes round twice: its header asks for the converter, then the output's header must say 400
    // or more. An edition file whose output is still older gets one further conversion, so there
    // are at most two.
    if (!pending || converted) {
      const int result = read_header(design, *in, version);
      if (result != DESIGN_READ) return result;
      pending = version < 400 ? DESIGN_CONVERTER : nullptr;
      // The converter's own output must be current.
      if (pending && converted_once) return DESIGN_CONVERT_FAILED;
    }
    if (!pending) break;
    auto out = std::make_unique<MEMSTREAM>();
    out->set_name(input.name());
    in->rewind();
    if (run_converter(design, pending, *in, *out, version) != 0) return DESIGN_CONVERT_FAILED;
    converted_once = converted_once || std::strcmp(pending, DESIGN_CONVERTER) == 0;
    // This frees the previous conversion's output, which the stream pointer may still refer to, so
    // the pointer has to be set again directly after it.
    converted = std::move(out);
    in = converted.get();
  }
  in->seek(CONFIG_OFFSET, 0);
  in_record(*in, "configuration section", -1, CONFIG_OFFSET,
            [&] { (design_config_io.read ? design_config_io.read : read_kept_design_config)(*in); });
  // Symbols load before devices because reading a device's pins looks their symbols up by name in
  // the symbol cache.
  in_record(*in, "symbol cache", -1, in->tell(), [&] { symbol_library_cache().load(*in, 1); });
  in_record(*in, "device cache", -1, in->tell(), [&] { device_cache().load(*in, 1); });
  in_record(*in, "circuit table", -1, in->tell(), [&] { read_table(design, *in); });
  uint16_t roots = 0;
  in_record(*in, "root sheet count", -1, in->tell(), [&] { roots = u16(*in, "the number of root sheets"); });
  if (!roots) {
    // A design without roots gets one on its first circuit, or on a new unnamed one. Its number is
    // the last plus 10, so 20 leads to 30.
    auto root = std::make_unique<SHEETINST>(
        nullptr, int16_t(design.header.last_sheet_number + 10),
        design.circuits.empty() ? design.find_or_make_sheetdata("") : design.circuits.front().get());
    design.header.last_sheet_number = uint16_t(design.header.last_sheet_number + 10);
    design.roots.push_back(std::move(root));
  }
  // The table has created the circuits by now, so instances can be bound to them although their
  // contents are read later.
  const SHEETDATA_FINDER finder = [&design](const char* name) { return find_circuit(design, name); };
  for (uint16_t i = 0; i < roots; ++i) {
    auto root = std::make_unique<SHEETINST>(nullptr);
    in_record(*in, "sheet instance", i + 1, in->tell(), [&] { root->read(*in, finder); });
    design.roots.push_back(std::move(root));
  }
  // Reading circuits jumps about the stream, while the trailer directly follows the instances, so
  // this position is kept to return to.
  const int64_t after = in->tell();
  int32_t number = 0;
  for (auto& data : design.circuits)
    in_record(*in, "circuit", ++number, data->file_offset, [&] { read_circuit(design, *data, *in); });
  in->seek(after, 0);
  DSNTRAILER ignored;
  in_record(*in, "trailer", -1, after, [&] { read_trailer(*in, mode, trailer ? *trailer : ignored); });
  // After a conversion the position lies in the converted copy and says nothing about the input,
  // which then counts as used up.
  end = in == &input ? in->tell() : input.size();
  select_stored_sheet(design, trailer ? trailer->ordinal : 0);
  return DESIGN_READ;
}

// A stream held whole in memory, for reading: a memory stream as it is, another read into a copy.
struct WHOLESTREAM {
  // The pointer may refer to this object's own copy member, so the object must stay where it was
  // made.
  explicit WHOLESTREAM(STREAM& stream) : source(stream)
  {
    if (auto* m = dynamic_cast<MEMSTREAM*>(&stream)) {
      in = m;
      return;
    }
    stream.rewind();
    uint8_t chunk[65536];
    int32_t n;
    while ((n = stream.read(chunk, int32_t(sizeof chunk))) > 0) copy.write(chunk, n);
    copy.set_name(stream.name());
    in = &copy;
  }
  STREAM& source;
  MEMSTREAM copy;
  MEMSTREAM* in;
};

int read_mode(DESIGNDOC& design, STREAM& stream, MODE mode, DSNTRAILER* trailer)
{
  WHOLESTREAM whole(stream);
  int64_t end = 0;
  const int result = read_design_from(design, *whole.in, mode, trailer, end);
  // A memory stream was read directly and its position has moved already. Others are placed behind
  // the design, or at their start when the header was refused and end is still 0.
  if (whole.in != &stream) stream.seek(end, 0);
  return result;
}

}  // namespace

bool is_module_name(const char* name)
{
  if (!name || !*name) return false;
  // With no slash or dot allowed, a circuit name cannot lead out of the module folder. The cast is
  // needed because isalnum is undefined for negative characters.
  for (const char* c = name; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_' && *c != '$' && *c != '-') return false;
  return true;
}

std::string find_module_file(const DESIGNDOC& design, const SHEETDATA& data)
{
  if (!is_module_name(data.name)) return {};
  // Folders are tried in the listed order and the first one that has the file wins.
  for (const std::string& folder : module_folders(design)) {
    std::string found = find_in_folder(folder, data.module_file_name());
    if (!found.empty()) return found;
  }
  return {};
}

void load_circuit(DESIGNDOC& design, SHEETDATA& data)
{
  if (data.loaded || !kept_in_module(data)) return;
  UNITSCOPE units;
  // A module file stores no unit scale, so its coordinates are taken to be in program units
  // already.
  file_unit_factor = program_unit_divisor;
  read_module_file(design, data);
}

int write_design(DESIGNDOC& design, STREAM& stream, const uint8_t* editor_state)
{
  MEMSTREAM out;
  write_design_into(design, out, MODE::FILE, editor_state);
  return emit(out, stream);
}

int read_design(DESIGNDOC& design, STREAM& stream, DSNTRAILER* trailer)
{
  return read_mode(design, stream, MODE::FILE, trailer);
}

int save_to_stream(DESIGNDOC& design, STREAM& stream)
{
  MEMSTREAM out;
  // A snapshot carries no editor state. The result is 1 on success, whereas load_from_stream
  // returns 0 for it.
  write_design_into(design, out, MODE::SNAPSHOT, nullptr);
  return emit(out, stream);
}

int load_from_stream(DESIGNDOC& design, STREAM& stream)
{
  DSNTRAILER trailer;
  int result = -1;
  // Errors raised while reading end here as a code, so the caller sees a result instead of a
  // throw.
  const int32_t code = ERRTRAP::protect([&] { result = read_mode(design, stream, MODE::SNAPSHOT, &trailer); });
  if (!code && result == DESIGN_READ) return 0;
  // A failed read may have left half a design, so it is replaced by an empty one with a single
  // root sheet.
  design.clear();
  design.add_root_sheet();
  dsn_message('E', "Failed to reload backup data!");
  return code ? code : result;
}
