#pragma once
// Converters of older designs. Each converter library is a table of its two
// entries, registered under the library's file name; nothing is registered
// by default (no converter library exists here), so a conversion reports the
// library as missing.
#include <cstdint>
#include <string>

class DESIGNDOC;
class STREAM;

struct CONVERTER {
  // Reads the old design from in and writes a current one to out; nonzero on success.
  int16_t (*convert)(const char* design_path, STREAM& in, STREAM& out) = nullptr;
  // The text of the last failure.
  const char* (*endmsg)() = nullptr;
};

inline constexpr const char* DESIGN_CONVERTER = "DSNCVT40.DLL";
inline constexpr const char* VENTOR_CONVERTER = "VNTCVT40.DLL";
inline constexpr const char* PICTORIN_CONVERTER = "PQTCVT40.DLL";

// The system's code for a module that cannot be found.
inline constexpr unsigned long ERROR_MOD_NOT_FOUND = 0x7E;

// Null removes the library's entry; names are matched ignoring case.
void register_converter(const char* library, const CONVERTER* functions);

// Where the converter libraries would be (the program's folder when empty).
extern std::string converter_folder;

// Starts a load: each library runs at most once until the next start.
void begin_conversions();

// 0 when the library converted in to out, else 4 (with its alert). version is
// the source's format version (200 for the other editions' files).
int run_converter(DESIGNDOC& design, const char* library, STREAM& in, STREAM& out, int version);
