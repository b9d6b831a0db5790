// Spin edits: a number field with up and down arrows at its right edge that
// step the value, clamped into the field's range. INTSPIN steps an INTEDIT,
// FPTSPIN an FPTEDIT; the field's window and the arrows are children of the
// dialog item, and the field holds the name, flags, variable and range.
#pragma once

#include <cstdint>
#include <string>

#include "winframe/basectrl.h"

class EDITBOX;
class FPTEDIT;
class GRAPHICBTN;
class INTEDIT;

// To the spin edit's parent when its value changed: wParam the item's id.
constexpr UINT MSG_SPIN_CHANGE = 0x680;
constexpr int SPIN_UP_ID = 0x1000;
constexpr int SPIN_DOWN_ID = 0x2000;
constexpr int SPIN_FIELD_ID = 0x3000;

class SPINEDIT : public BASECTRL {
 public:
  SPINEDIT(HWND item, EDITBOX* field);
  ~SPINEDIT() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Both through the field.
  bool validate(bool quiet) override;
  void exchange(int direction) override;
  // One increment up or down; false when the field's text is not a number.
  virtual bool step(bool up) = 0;

  EDITBOX* inner = nullptr;
  GRAPHICBTN* up = nullptr;
  GRAPHICBTN* down = nullptr;

 protected:
  // The field reads the control text, then the spin box takes the field's
  // name; false when no increment field follows, else `inc` holds it trimmed.
  template <class FIELD>
  bool read_text(FIELD* field, FORM* form, const char* text, std::string& inc);
  void adopt_name();

 private:
  GRAPHICBTN* make_arrow(int id, const char* bitmap);
  void erase(HDC dc);
};

class INTSPIN : public SPINEDIT {
 public:
  INTSPIN(FORM* form, HWND item, const char* text, char size_letter);
  bool get_number(std::int32_t* out) override;
  void set_number(std::int32_t value) override;
  bool step(bool up) override;
  INTEDIT* field() const;

  std::int32_t incval = 1;
};

class FPTSPIN : public SPINEDIT {
 public:
  FPTSPIN(FORM* form, HWND item, const char* text, char kind_letter);
  bool step(bool up) override;
  FPTEDIT* field() const;

  double incval = 1.0;
};
