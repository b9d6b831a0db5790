#include "foundation/proptext.h"

#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

#include "foundation/charclass.h"
#include "foundation/errtrap.h"
#include "foundation/scanner.h"
#include "foundation/strutil.h"
#include "foundation/textstream.h"

namespace {

// Walks a text as logical lines (braces hidden, continued lines joined) and,
// beside each, the physical lines it came from, exactly as stored. Both
// readers split by the same continuation rule, so they stay in step.
class LINEWALK {
 public:
  explicit LINEWALK(const DYNSTR& text)
      : logical_(const_cast<DYNSTR*>(&text), 0), raw_(const_cast<DYNSTR*>(&text), OPEN_BINARY)
  {
  }

  // line: the logical line without its line end; block: its physical lines
  // with their newlines (the last line of a text may have none).
  bool next(std::string& line, std::string* block)
  {
    if (!std::getline(logical_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (block) {
      block->clear();
      std::string physical;
      while (std::getline(raw_, physical)) {
        *block += physical;
        if (raw_.eof()) break;
        *block += '\n';
        if (!line_continues(physical.data(), physical.data() + physical.size())) break;
      }
    }
    return true;
  }

 private:
  TEXTSTREAM logical_;
  TEXTSTREAM raw_;
};

// The logical line from p, read straight from the text as a TEXTSTREAM reads
// it: single braces hidden, a doubled one read as one, a continued line's
// backslash, the blanks after it and its line end read as one space, and the
// line end and one carriage return before it dropped. Returns where the next
// line starts.
const char* read_logical_line(const char* text, const char* p, std::string& line)
{
  line.clear();
  for (;;) {
    const std::size_t run = std::strcspn(p, "{}\n");
    line.append(p, run);
    p += run;
    const char c = *p;
    if (c == 0) break;
    if (c != '\n') {
      if (p[1] == c) {
        line += c;
        ++p;
      }
      ++p;
    } else if (line_continues(text, p)) {
      const char* b = p;
      while (is_blank(b[-1])) --b;
      line.resize(line.size() - static_cast<std::size_t>(p - (b - 1)));
      line += ' ';
      ++p;
    } else {
      ++p;
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return p;
}

bool same_name(const std::string& a, const char* b) { return text_compare_nocase(a.c_str(), b) == 0; }

// A header line: '*' and an identifier; the identifier in name.
bool header_name(const std::string& line, std::string& name)
{
  const char* p = line.c_str();
  while (is_blank(*p)) ++p;
  if (*p != '*') return false;
  ++p;
  char ident[1024];
  if (!scan_ident(&p, ident)) return false;
  name = ident;
  return true;
}

// An entry line: the name read up to the '='; value points after the '='.
bool entry_name(const std::string& line, char (&name)[FIELD_SIZE], const char** value)
{
  const char* p = line.c_str();
  if (!scan_field(&p, name, '=')) return false;
  *value = p;
  return true;
}

bool is_entry(const std::string& line, const char* name, const char** value)
{
  char found[FIELD_SIZE];
  return entry_name(line, found, value) && text_compare_nocase(found, name) == 0;
}

// The hidden state of an entry as stored: its first line opens with a single
// brace ('{NAME=...'), its last line closes with one ('...VALUE}'). Braces
// pair from the left of a run, so an odd run holds a single one.
std::uint16_t stored_hidden_state(const std::string& block)
{
  std::uint16_t flags = 0;
  size_t i = 0;
  while (i < block.size() && block[i] != '\n' && is_blank(block[i])) ++i;
  size_t run = 0;
  while (i + run < block.size() && block[i + run] == '{') ++run;
  if (run % 2) flags |= PROP_HIDE_NAME;

  size_t end = block.size();
  if (end && block[end - 1] == '\n') --end;
  while (end && block[end - 1] != '\n' && is_blank(block[end - 1])) --end;
  run = 0;
  while (end > run && block[end - 1 - run] == '}') ++run;
  if (run % 2) flags |= PROP_HIDE_VALUE;
  return flags;
}

bool has_line_break(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

void append_escaped(std::string& out, const char* text)
{
  for (; *text; ++text) {
    out += *text;
    if (*text == '{' || *text == '}') out += *text;
  }
}

// One entry line, or ERR_PROPERTY_TEXT for what the text form cannot hold.
std::string entry_text(const char* name, const char* value, std::uint16_t flags)
{
  if (has_line_break(name)) ERRTRAP::throw_error(ERR_PROPERTY_TEXT, "A property name cannot hold a line break.");
  if (has_line_break(value))
    ERRTRAP::throw_error(ERR_PROPERTY_TEXT, "The value of property %.63s cannot hold a line break.", name);
  if (!(flags & PROP_HIDE_VALUE) && line_continues(value, value + std::strlen(value)))
    ERRTRAP::throw_error(ERR_PROPERTY_TEXT,
                         "The value of property %.63s cannot end with a backslash unless it is hidden.", name);
  std::string out;
  if (flags & PROP_HIDE_NAME) out += '{';
  append_escaped(out, name);
  out += '=';
  if ((flags & PROP_HIDE_NAME) && !(flags & PROP_HIDE_VALUE)) out += '}';
  if ((flags & PROP_HIDE_VALUE) && !(flags & PROP_HIDE_NAME)) out += '{';
  append_escaped(out, value);
  if (flags & PROP_HIDE_VALUE) out += '}';
  out += '\n';
  return out;
}

// Appends a piece so that it starts a line of its own: an unfinished last
// line is ended, and a last line that would continue into the piece is
// closed off (an unfinished one by an invisible empty brace pair, a finished
// one by an empty line it then joins).
void add(std::string& out, const std::string& piece)
{
  if (piece.empty()) return;
  if (!out.empty()) {
    const bool ended = out.back() == '\n';
    const size_t end = ended ? out.size() - 1 : out.size();
    const size_t newline = end ? out.rfind('\n', end - 1) : std::string::npos;
    const size_t begin = newline == std::string::npos ? 0 : newline + 1;
    if (line_continues(out.data() + begin, out.data() + end))
      out += ended ? "\n" : "{}\n";
    else if (!ended)
      out += '\n';
  }
  out += piece;
}

std::string hidden_header(const std::string& section) { return "{*" + section + "}\n"; }

const char* skip_blanks_in(const char* p)
{
  while (is_blank(*p)) ++p;
  return p;
}

// Copies the text block by block, handing each entry of that name in the
// section to edit (out, its block, its stored name, its value), which appends
// what replaces it and answers whether it did; the text changes only then.
template <class EDIT>
void rewrite_entries(DYNSTR& text, const char* current_section, const char* section, const char* name, EDIT edit)
{
  const std::string target = section ? section : current_section;
  std::string out, line, block, header;
  std::string scanned = current_section;
  bool changed = false;
  char found[FIELD_SIZE];
  const char* value;
  {
    LINEWALK walk(text);
    while (walk.next(line, &block)) {
      if (header_name(line, header)) {
        scanned = header;
      } else if (same_name(scanned, target.c_str()) && entry_name(line, found, &value) &&
                 text_compare_nocase(found, name) == 0 && edit(out, block, found, value)) {
        changed = true;
        continue;
      }
      add(out, block);
    }
  }
  if (changed) text.set(out.c_str());
}

}  // namespace

PROPTEXT::PROPTEXT(const char* text) : DYNSTR(text) {}

PROPTEXT::PROPTEXT(const PROPTEXT& other) : DYNSTR(other) { std::memcpy(section_, other.section_, sizeof section_); }

PROPTEXT& PROPTEXT::operator=(const PROPTEXT& other)
{
  assign(other);
  return *this;
}

void PROPTEXT::assign(const PROPTEXT& other)
{
  if (&other == this) return;
  DYNSTR::assign(other);
  std::memcpy(section_, other.section_, sizeof section_);
}

void PROPTEXT::set_section(const char* name) { text_copy_n(section_, name ? name : "", SECTION_SIZE - 1); }

const char* PROPTEXT::find_value(const char* name) const
{
  // Called for every component placed, so it reads the text in place.
  static std::string found, line;
  const char* value;
  for (const char* p = text_; p && *p;) {
    p = read_logical_line(text_, p, line);
    if (is_entry(line, name, &value)) {
      found = skip_blanks_in(value);
      return found.c_str();
    }
  }
  return nullptr;
}

void PROPTEXT::set_value(const char* section, const char* name, const char* value, std::uint16_t flags)
{
  if (!value) {
    delete_value(section, name);
    return;
  }
  const std::string target = section ? section : section_;
  std::string out, line, block, header;
  std::string scanned = section_;
  bool done = false;
  const char* old_value;
  {
    LINEWALK walk(*this);
    while (walk.next(line, &block)) {
      if (header_name(line, header)) {
        if (!done && same_name(scanned, target.c_str()) && !same_name(header, target.c_str())) {
          add(out, entry_text(name, value, flags & 3));
          done = true;
        }
        scanned = header;
        add(out, block);
      } else if (same_name(scanned, target.c_str()) && is_entry(line, name, &old_value)) {
        std::uint16_t f = flags & 3;
        if (flags & PROP_KEEP_HIDDEN) f |= stored_hidden_state(block);
        add(out, entry_text(name, value, f));
        done = true;
      } else {
        add(out, block);
      }
    }
  }
  if (!done) {
    if (!same_name(scanned, target.c_str())) add(out, hidden_header(target));
    add(out, entry_text(name, value, flags & 3));
  }
  set(out.c_str());
}

void PROPTEXT::delete_value(const char* section, const char* name)
{
  rewrite_entries(*this, section_, section, name,
                  [](std::string&, const std::string&, const char*, const char*) { return true; });
}

void PROPTEXT::rename_value(const char* section, const char* name, const char* new_name)
{
  if (!new_name || !*new_name) {
    delete_value(section, name);
    return;
  }
  rewrite_entries(*this, section_, section, name,
                  [new_name](std::string& out, const std::string& block, const char*, const char* value) {
                    add(out, entry_text(new_name, value, stored_hidden_state(block)));
                    return true;
                  });
}

void PROPTEXT::set_value_flags(const char* section, const char* name, std::uint16_t flags)
{
  rewrite_entries(*this, section_, section, name,
                  [flags](std::string& out, const std::string&, const char* found, const char* value) {
                    value = skip_blanks_in(value);
                    if (!*value) return false;
                    add(out, entry_text(found, value, flags & 3));
                    return true;
                  });
}

void PROPTEXT::get_section(const char* section, std::ostream& out) const
{
  // An empty name is the section before the first header, as in every
  // other operation, so that put_section takes back what this wrote.
  const std::string target = section ? section : section_;
  std::string line, block, header;
  std::string scanned = section_;
  LINEWALK walk(*this);
  while (walk.next(line, &block)) {
    if (header_name(line, header))
      scanned = header;
    else if (same_name(scanned, target.c_str()))
      out << block;
  }
}

void PROPTEXT::put_section(const char* section, std::istream& in)
{
  const std::string target = section ? section : section_;
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string out, line, block, header;
  // The lines before the first header belong to the current section.
  bool inside = same_name(section_, target.c_str());
  bool written = false;
  {
    LINEWALK walk(*this);
    while (walk.next(line, &block)) {
      if (header_name(line, header)) {
        inside = same_name(header, target.c_str());
        if (!inside) {
          add(out, block);
        } else if (!written) {
          add(out, block);
          add(out, content);
          written = true;
        }
      } else if (!inside) {
        add(out, block);
      } else if (!written) {
        add(out, content);
        written = true;
      }
    }
  }
  if (!written && !content.empty()) {
    if (!target.empty()) add(out, hidden_header(target));
    add(out, content);
  }
  if (text_ || !out.empty()) set(out.c_str());
}

void write_prop_entry(std::ostream& out, const char* name, const char* value, std::uint16_t flags)
{
  out << entry_text(name, value, flags);
}
