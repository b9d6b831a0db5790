// Registry files damaged in each way the reader names, for the tests of the store and
// of its reader.
#pragma once

#include <string>
#include <vector>

// One damaged file: a label for failure messages, the complaint expected, and the whole text to
// put on disk.
struct DAMAGED_REGISTRY_FILE {
  const char* name;
  // Looked for as a part of the message, so other words may stand around it.
  const char* error;  // what the reader says is wrong
  std::string text;
};

inline std::vector<DAMAGED_REGISTRY_FILE> damaged_registry_files()
{
  // In names, % starts an escape of two hex digits, so "%4" is too short and "%00" gives a NUL.
  // The type 4294967296 is 2 to the power 32, one more than 32 bits hold. Names are compared
  // without regard to case, so "A" and "a" clash, and the complaint quotes the later spelling. A
  // key named again continues the earlier one, so its values clash with those given before.
  return {
      {"foreign signature", "line 1: not a registry file", "REGEDIT4\nend\n"},
      {"no end mark", "line 2: the file ends before its end mark", "TALO REGISTRY 1\nkey \"A\"\n"},
      {"lines after the end", "line 2: lines after the end mark", "TALO REGISTRY 1\nend\nkey \"A\"\n"},
      {"unknown line", "line 2: unknown line", "TALO REGISTRY 1\nkeys \"A\"\nend\n"},
      {"unquoted name", "line 2: name not quoted", "TALO REGISTRY 1\nvalue A 1 00\nend\n"},
      {"unterminated name", "line 2: unterminated name", "TALO REGISTRY 1\nvalue \"A 1 00\nend\n"},
      {"bad escape", "line 2: bad escape in a name", "TALO REGISTRY 1\nvalue \"A%4\" 1 00\nend\n"},
      {"escaped NUL", "line 2: NUL in a name", "TALO REGISTRY 1\nvalue \"A%00\" 1 00\nend\n"},
      {"odd hex digits", "line 2: bad value data", "TALO REGISTRY 1\nvalue \"A\" 3 abc\nend\n"},
      {"not hex", "line 2: bad value data", "TALO REGISTRY 1\nvalue \"A\" 3 zz\nend\n"},
      {"type too large", "line 2: bad value type", "TALO REGISTRY 1\nvalue \"A\" 4294967296 00\nend\n"},
      {"missing data", "line 2: missing field", "TALO REGISTRY 1\nvalue \"A\" 3\nend\n"},
      {"value named twice", "the value \"a\" is named twice in one key",
       "TALO REGISTRY 1\nvalue \"A\" 3 00\nvalue \"a\" 3 01\nend\n"},
      {"backslash in a key", "line 2: bad key name", "TALO REGISTRY 1\nkey \"A\\B\"\nend\n"},
      {"empty key name", "line 2: bad key name", "TALO REGISTRY 1\nkey \"\"\nend\n"},
      {"key line without a name", "line 2: key line without a name", "TALO REGISTRY 1\nkey\nend\n"},
      {"text after the value", "line 2: text after the value", "TALO REGISTRY 1\nvalue \"A\" 3 00 01\nend\n"},
      {"carriage return", "line 2: bad value data", "TALO REGISTRY 1\nvalue \"A\" 3 00\r\nend\n"},
      {"letters in the type", "line 2: bad value type", "TALO REGISTRY 1\nvalue \"A\" 1x 00\nend\n"},
      {"control character in a name", "line 2: control character in a name",
       "TALO REGISTRY 1\nvalue \"A\tB\" 1 00\nend\n"},
      {"space after a key", "line 2: name not quoted", "TALO REGISTRY 1\nkey \"A\" \nend\n"},
      {"value named twice in a key named again", "the value \"X\" is named twice in one key",
       "TALO REGISTRY 1\nkey \"A\"\nvalue \"x\" 1 00\nkey \"B\"\nkey \"a\"\nvalue \"X\" 1 01\nend\n"},
      {"value named twice in a key given twice in a row", "the value \"X\" is named twice in one key",
       "TALO REGISTRY 1\nkey \"A\"\nvalue \"x\" 1 00\nkey \"A\"\nvalue \"X\" 1 01\nend\n"},
      {"value named twice among many", "the value \"LONG SETTING NAME 7\" is named twice in one key",
       [] {
         std::string text = "TALO REGISTRY 1\nkey \"A\"\n";
         // Writes the names with 0 to 39 at the end; the line added after the loop repeats number
         // 7 in capitals, so the clash lies far from its first use and has many other names
         // between.
         for (int i = 0; i < 40; i++) text += "value \"Long setting name " + std::to_string(i) + "\" 4 00000000\n";
         return text + "value \"LONG SETTING NAME 7\" 4 00000000\nend\n";
       }()},
      // Of two values named twice, the one first in the file is named.
      {"two values named twice", "the value \"X\" is named twice in one key",
       "TALO REGISTRY 1\nkey \"A\"\nvalue \"x\" 1 00\nkey \"B\"\nkey \"a\"\nvalue \"X\" 1 01\nkey \"C\"\n"
       "value \"z\" 1 00\nvalue \"Z\" 1 01\nend\n"},
  };
}
