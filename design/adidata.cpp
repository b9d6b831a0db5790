// DATA blocks: rows that pick objects by key properties and assign targets.
#include "design/adiblock.h"
#include "foundation/scanner.h"
#include "foundation/strutil.h"

// Reads keys joined by '+', a colon, then targets separated by commas. "(NUM)+REF: VAL+, PN-"
// gives the numeric key NUM, the text key REF, the target VAL to be shown and the target PN to be
// hidden with its name.
int ADIDATA::parse_header(const char* rest)
{
  return guarded([&] {
    const char* p = rest;
    do {
      KEY key;
      key.numeric = scan_char(&p, '(');
      key.name = adi_scan_name(*this, &p);
      if (key.numeric && !scan_char(&p, ')')) adi_error(*this, ADI_CLOSE_EXPECTED);
      keys.push_back(std::move(key));
    } while (scan_char(&p, '+'));
    if (!scan_char(&p, ':')) adi_error(*this, ADI_COLON_EXPECTED);
    do {
      TARGET target;
      target.name = adi_scan_name(*this, &p);
      if (scan_char(&p, '+'))
        target.visibility = PROP_SHOWN;
      else if (scan_char(&p, '-'))
        target.visibility = PROP_BOTH_HIDDEN;
      targets.push_back(std::move(target));
    } while (scan_char(&p, ','));
    if (skip_blanks(&p)) adi_error(*this, ADI_EOL_EXPECTED);
  });
}

int ADIDATA::parse_line(const char* line)
{
  return guarded([&] {
    const char* p = line;
    ROW row;
    for (;;) {
      if (!skip_blanks(&p)) adi_error(*this, ADI_COLON_EXPECTED);
      if (scan_char(&p, ':')) break;
      // Tested before the next value is scanned, so keys is not indexed past its end below. A row
      // may give fewer values than there are keys; apply then compares just those, and a row with
      // none picks every object.
      if (row.keys.size() == keys.size()) adi_error(*this, ADI_COLON_EXPECTED);
      std::string value;
      if (!adi_scan_token(*this, &p, " ,:", LINE_LENGTH, value) || value.empty()) adi_error(*this, ADI_VALUE_EXPECTED);
      std::string number;
      // Numbers are kept in one spelling, so 1000 and 1k both become 1.000000e+03 and compare
      // equal. Text that is no number, such as a wildcard, stays as typed.
      if (keys[row.keys.size()].numeric && adi_number_text(value.c_str(), number)) value = number;
      row.keys.push_back(std::move(value));
    }
    for (size_t i = 0; i < targets.size(); ++i) {
      if (i > 0) scan_char(&p, ',');
      std::string value;
      if (!adi_scan_token(*this, &p, " ,", LINE_LENGTH, value) || value.empty()) adi_error(*this, ADI_VALUE_EXPECTED);
      row.targets.push_back(std::move(value));
    }
    // Reached only when every target got a value, so a stored row has one value per target, which
    // apply relies on when it indexes them.
    rows.push_back(std::move(row));
  });
}

// All matching rows take effect in script order, not just the first. Properties are read afresh
// for each row, so a later row sees what an earlier one assigned.
int ADIDATA::apply(PROPTARGET& object)
{
  int done = 0;
  for (const ROW& row : rows) {
    bool applies = true;
    for (size_t k = 0; k < row.keys.size() && applies; ++k) {
      const char* text = object.get_property(keys[k].name.c_str());
      // A property the object lacks fails the row whatever the pattern is.
      if (!text) {
        applies = false;
        break;
      }
      std::string value = text;
      std::string number;
      if (keys[k].numeric && adi_number_text(value.c_str(), number)) value = number;
      applies = wild_match(row.keys[k].c_str(), value.c_str()) == 0;
    }
    if (!applies) continue;
    for (size_t t = 0; t < targets.size(); ++t) {
      const std::string& value = row.targets[t];
      const char* name = targets[t].name.c_str();
      // Index 0 means the value is that bracketed word. A skipped target is left alone and does
      // not count as a change.
      if (text_index_args(value.c_str(), "[SKIP]", nullptr) == 0) continue;
      if (text_index_args(value.c_str(), "[REMOVE]", nullptr) == 0)
        object.delete_property(name);
      else if (text_index_args(value.c_str(), "[NULL]", nullptr) == 0)
        object.set_property(name, "", targets[t].visibility);
      else
        object.set_property(name, value.c_str(), targets[t].visibility);
      ++done;
    }
  }
  return done > 0;
}
