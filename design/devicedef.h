#pragma once
// Device definitions: the body symbol of a device in its own frame, its pins
// (PINDESC, bound to pin symbols of the symbol cache) and its property text,
// stored as one record in device libraries and in the design's device cache.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ibox.h"
#include "foundation/placement.h"
#include "foundation/proptext.h"
#include "graphics/libobj.h"

class BYTEBUF;
class GFXDVC;
class RECCURSOR;
class SGDVC;
class SORTARRAY;
class SYMBOLDEF;

// Electrical types (flags bits 0-7) and the flag bits of a pin.
enum PINTYPE : std::uint32_t {
  PIN_PASSIVE = 0,
  PIN_INPUT,
  PIN_OUTPUT,
  PIN_BIDIR,
  PIN_TRISTATE,
  PIN_PULLUP,
  PIN_PULLDOWN,
  PIN_POWER,
};
inline constexpr std::uint32_t PIN_BUS = 0x100;
inline constexpr std::uint32_t PIN_DRAWN = 0x200;
inline constexpr std::uint32_t PIN_NAME_SHOWN = 0x400;
inline constexpr std::uint32_t PIN_NUMBER_SHOWN = 0x800;

// Per-pin texts a component may give in place of the descriptor's own.
struct PINTEXTREC {
  char name[16];
  char number[6];
};

// Pin drawing modes, as labels take them.
enum : int {
  PINDRAW_NORMAL = 0,
  PINDRAW_SYMBOL_ONLY = 2,
  PINDRAW_BODY_ONLY = 3,
};

struct PINDESC {
  static constexpr int RECORD = 64;
  static constexpr int LEGACY_RECORD = 56;

  PINDESC();
  // Binds the pin to a symbol: the bus bit follows $MKRBUSNODE; the
  // name and number bits are kept only where the symbol has their markers.
  void set_symbol(SYMBOLDEF* symbol);

  // The 64-byte record: the descriptor (bytes 16-19 written 0) and the
  // symbol's name.
  void write(std::uint8_t* out) const;
  // Current (64 bytes) or legacy (56 bytes) form; the symbol is looked up
  // by name in the symbol cache, "$PINDEFAULT" standing in for a missing one.
  void read(const std::uint8_t* record, bool wide);
  void rescale(std::int32_t from, std::int32_t to) { placement.rescale(from, to); }

  std::uint32_t type() const { return flags & 0xFF; }
  // Device direction: 0 up, 900 left, 1800 down, 2700 right.
  std::int32_t device_direction() const;
  std::int32_t direction(const PLACEMENT& component) const;
  PLACEMENT draw_placement(const PLACEMENT& component) const;
  IPOINT origin_point(const PLACEMENT& component) const;
  IPOINT node_point(const PLACEMENT& component) const;
  void extent(IBOX& box, const PLACEMENT& component, const PINTEXTREC* text) const;
  void draw(const PLACEMENT& component, GFXDVC& device, int mode, const PINTEXTREC* text) const;

  std::uint32_t flags;
  PLACEMENT placement;
  SYMBOLDEF* symbol = nullptr;
  char name[16] = {};
  char number[8] = {};

 private:
  // The node marker in the device frame; the origin when there is none.
  IPOINT device_node() const;
  // The pin symbol's own frame on the sheet: the pin's orientation under
  // the drawing placement.
  PLACEMENT symbol_placement(const PLACEMENT& component) const;
};

class DEVICEDEF : public LIBOBJ {
 public:
  explicit DEVICEDEF(const char* name);
  // Built from objects about an origin; takes over the objects and the pins.
  DEVICEDEF(const char* name, const PLACEMENT& origin, PTRARRAY& objects, std::vector<std::unique_ptr<PINDESC>> pins,
            const PROPTEXT& properties);
  ~DEVICEDEF() override;
  DEVICEDEF(const DEVICEDEF&) = delete;
  DEVICEDEF& operator=(const DEVICEDEF&) = delete;

  void draw(const PLACEMENT& placement, SGDVC& device) override;
  void write(BYTEBUF& buffer) const override;
  // A count, offset or length that does not fit what is left raises
  // ERR_STREAM_DATA naming it.
  void read(RECCURSOR& cursor) override;

  // The letter behind the last ':' minus 'A'; 0 without one.
  std::int32_t element_index() const;
  // The name cut at its first '.' (leading dots kept), in a buffer the next call reuses.
  static const char* base_name(const char* name);

  const char* pin_name_of(const char* number) const;
  const char* pin_number_of(const char* name) const;
  void extent(IBOX& box, bool nodes_only, const PLACEMENT& placement, const PINTEXTREC* texts) const;
  void draw_pins(const PLACEMENT& placement, GFXDVC& device, const PINTEXTREC* texts, int mode) const;
  void rebind_pins(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol);
  // The device into devices, its body and pin symbols with their styles into symbols.
  void register_objects(SORTARRAY& devices, SORTARRAY& symbols, SORTARRAY& styles);
  void inherit_styles();
  // Default offsets of the reference and value labels of a component.
  void place_labels(const PLACEMENT& component, PLACEMENT& reference, PLACEMENT& value) const;

  std::unique_ptr<SYMBOLDEF> symbol;
  std::vector<std::unique_ptr<PINDESC>> pins;
  PROPTEXT properties;
};

bool is_pinout_name(const char* name);
// The device cache's factory: a pinout for a name in square brackets, else a device.
LIBOBJ* make_library_object(const char* name);
