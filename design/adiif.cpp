// IF blocks: a condition over properties, and assignments for the objects
// that meet it.
#include <cstring>

#include "design/adiblock.h"
#include "foundation/scanner.h"
#include "foundation/strutil.h"

namespace {

// NOT, AND and OR count in upper case only, also at the start of a longer word.
bool scan_operator(const char** cursor, const char* word)
{
  // Scans on a copy, so the caller's cursor stays put when the word is not there and the next
  // operator can be tried. As no word end is needed, a name such as NOTE is read as NOT followed
  // by E.
  const char* p = *cursor;
  skip_blanks(&p);
  size_t n = std::strlen(word);
  if (std::strncmp(p, word, n) != 0) return false;
  *cursor = p + n;
  return true;
}

// Works strictly from left to right, with no precedence of AND over OR: A OR B AND C means (A OR
// B) AND C, so a true A with a false C gives false. Every term is looked up, even when the result
// is already settled.
bool evaluate_group(const std::vector<ADIIF::NODE>& group, PROPTARGET& object)
{
  bool result = false;
  for (const ADIIF::NODE& node : group) {
    bool value;
    if (!node.group.empty()) {
      value = evaluate_group(node.group, object);
    } else {
      const char* text = object.get_property(node.name.c_str());
      // Without a pattern it is enough that the property exists, even with empty text. A missing
      // property gives false, which NOT turns into true.
      value = text && (!node.has_pattern || wild_match(node.pattern.c_str(), text) == 0);
    }
    if (node.negate) value = !value;
    result = node.op == 1 ? result && value : node.op == 2 ? result || value : value;
  }
  return result;
}

}  // namespace

int ADIIF::parse_header(const char* rest)
{
  return guarded([&] {
    const char* p = rest;
    if (scan_keyword(&p, "TRUE")) {
      unconditional = true;
    } else {
      // Groups open on the stack; a term may close at most one of them.
      std::vector<std::vector<NODE>*> open{&condition};
      std::int32_t op = 0;
      for (;;) {
        // NOT is looked for after the brackets, so it applies to a single term and group nodes
        // keep negate false. A term must follow, so a group that parses is never empty;
        // evaluate_group tells groups from terms by that.
        while (scan_char(&p, '(')) {
          NODE group;
          group.op = op;
          open.back()->push_back(std::move(group));
          // The pointer into the parent's last node stays valid because just the innermost open
          // vector grows. The parent gets no new node until this group is popped.
          open.push_back(&open.back()->back().group);
          op = 0;
        }
        NODE term;
        term.op = op;
        term.negate = scan_operator(&p, "NOT");
        term.name = adi_scan_name(*this, &p);
        if (scan_char(&p, '=')) {
          term.has_pattern = true;
          if (!skip_blanks(&p) || !adi_scan_token(*this, &p, " ,", VALUE_LENGTH, term.pattern))
            adi_error(*this, ADI_VALUE_EXPECTED);
        }
        open.back()->push_back(std::move(term));
        if (scan_char(&p, ')')) {
          if (open.size() == 1) adi_error(*this, ADI_UNEXPECTED_CLOSE);
          open.pop_back();
        }
        // The end of the line is accepted here, after a complete term. A trailing AND or OR goes
        // round again and fails for want of a name.
        if (!skip_blanks(&p)) break;
        if (scan_operator(&p, "AND"))
          op = 1;
        else if (scan_operator(&p, "OR"))
          op = 2;
        else
          adi_error(*this, ADI_OPERATOR_EXPECTED);
      }
      if (open.size() > 1) adi_error(*this, ADI_CLOSE_EXPECTED);
    }
    if (skip_blanks(&p)) adi_error(*this, ADI_EOL_EXPECTED);
  });
}

// Reads a name, then an optional "=value", then an optional ", action". The assignment is stored
// once the whole line has parsed.
int ADIIF::parse_line(const char* line)
{
  return guarded([&] {
    const char* p = line;
    ASSIGNMENT a;
    a.name = adi_scan_name(*this, &p);
    if (scan_char(&p, '=')) {
      if (!skip_blanks(&p) || !adi_scan_token(*this, &p, " ,", VALUE_LENGTH, a.value))
        adi_error(*this, ADI_VALUE_EXPECTED);
    }
    if (scan_char(&p, ',')) {
      // Sized for a whole line, since scan_ident is given no limit; the length of the action is
      // checked on the result.
      char word[LINE_LENGTH + 1];
      if (!scan_ident(&p, word)) adi_error(*this, ADI_COMMAND_EXPECTED);
      if (std::strlen(word) > static_cast<size_t>(ACTION_LENGTH)) adi_error(*this, ADI_TOO_LONG);
      int action = text_index_args(word, "REMOVE", "SHOW", "HIDE", "HIDEKWD", "HIDEVAL", nullptr);
      if (action < 0) adi_error(*this, ADI_COMMAND_EXPECTED);
      // The words above must keep the order of ADIACTION: HIDEKWD has index 3, and 1 + 3 is
      // ADI_HIDEKWD.
      a.action = ADI_REMOVE + action;
    }
    if (skip_blanks(&p)) adi_error(*this, ADI_EOL_EXPECTED);
    assignments.push_back(std::move(a));
  });
}

bool ADIIF::evaluate(PROPTARGET& object) const { return unconditional || evaluate_group(condition, object); }

int ADIIF::apply(PROPTARGET& object)
{
  if (!evaluate(object)) return 0;
  int done = 0;
  for (const ASSIGNMENT& a : assignments) {
    const char* name = a.name.c_str();
    // An empty value counts as none given. The value is set before the action runs, so "NAME=5,
    // HIDE" creates the property and then hides it.
    if (!a.value.empty()) {
      object.set_property(name, a.value.c_str(), PROP_VISIBILITY_UNCHANGED);
      ++done;
    }
    // Indexed by ADIACTION. The two zeros fill the places of ADI_NONE and ADI_REMOVE, which do not
    // reach the lookup.
    static const std::int32_t visibility[] = {0, 0, PROP_SHOWN, PROP_BOTH_HIDDEN, PROP_NAME_HIDDEN, PROP_VALUE_HIDDEN};
    if (a.action == ADI_REMOVE) {
      object.delete_property(name);
      ++done;
    } else if (a.action >= ADI_SHOW) {
      const char* current = object.get_property(name);
      // Showing or hiding does not create a property the object lacks, and such an assignment is
      // not counted.
      if (current) {
        std::string value = current;  // the text lives only until the next property call
        object.set_property(name, value.c_str(), visibility[a.action]);
        ++done;
      }
    }
  }
  return done > 0;
}
