// The text output file through which the DXF and PostScript devices write:
// one per program, opened and closed by the output loop around one run.
// Every "\n" written becomes CR LF; numbers are formatted in the C locale.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Error codes the output loop reads after closing.
enum : int {
  OUTFILE_REFUSED = 300,    // a port name
  OUTFILE_DISK_FULL = 302,  // writing, flushing or closing the file failed
  OUTFILE_ABORTED = 305,    // the user pressed Escape
};

// Takes the text of an open or close failure; the editor sets it before each
// run. Null: a warning alert.
using OUTFILE_REPORTER = void (*)(const char* text);
void set_outfile_reporter(OUTFILE_REPORTER reporter);
void outfile_report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 1 when the file is open, or when the path is null (no file wanted). The
// bare port names LPT1-3 and COM1-4 (a colon may follow, any case) are
// refused with an alert.
int open_output_file(const char* path);
// 1 while a file name is set.
int outfile_is_open();
void outfile_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void outfile_vprintf(const char* format, va_list args);
void outfile_write(const void* bytes, std::size_t count);
// Copies a text file line by line, each ended by CR LF whatever its own
// ending (the last line too): the prologues of the export devices.
void outfile_copy_lines(std::FILE* source);
// 1 when the error code is 0, after flushing the file and checking its state.
int outfile_ok();
void close_output_file();
int outfile_error();
// The upper-case copy of the path, or "" when none is set.
const char* outfile_name();
