#pragma once
// A heap string that stores itself in a record with a 16-bit or 32-bit
// length prefix. Derived texts (property text, object text blocks) replace
// set and grow and keep the record form.
#include <cstdint>

class BYTEBUF;
class RECCURSOR;

class DYNSTR {
 public:
  explicit DYNSTR(const char* text = nullptr);
  DYNSTR(const DYNSTR& other);
  DYNSTR& operator=(const DYNSTR& other);
  virtual ~DYNSTR();

  // Copies the other's text; a null text stays null.
  void assign(const DYNSTR& other);

  // Replaces the text by a copy (null clears it). The argument may point
  // into the current text.
  virtual void set(const char* text);
  // Room for n characters and the NUL; the text is kept (cut at n when
  // shorter). Null, with the old text kept, when memory runs out.
  virtual char* grow(std::int32_t n);
  // Appends the length prefix (text length + 1, or 0 for a null text; its
  // width by the buffer's wide flag), then the characters and their NUL.
  virtual void save(BYTEBUF& buffer) const;
  // Reads what save wrote. A length beyond the record raises ERR_STREAM_DATA.
  virtual void load(RECCURSOR& cursor);

  // The text, or null for none.
  const char* text() const { return text_; }
  char* text() { return text_; }

 protected:
  // A malloc block owned by this string, or storage a derived class manages
  // (which then clears the pointer before this destructor runs).
  char* text_ = nullptr;
};
