#pragma once
// The three property operations through which outside code (the data import
// engine, annotation, find, the property tool) reads and changes an object's
// named properties without knowing its class. Sheet objects take them as their
// first three operations; library property sets implement them as well.
//
// Names compare as each class says (mostly ignoring case). A returned text
// may live in a buffer shared by the whole program: it is valid until the
// next property call on any object, so copy it before asking again.
#include <cstdint>

// Visibility flags of set_property.
enum PROP_VISIBILITY : std::int32_t {
  PROP_SHOWN = 0,
  PROP_NAME_HIDDEN = 1,
  PROP_VALUE_HIDDEN = 2,
  PROP_BOTH_HIDDEN = 3,
  PROP_VISIBILITY_UNCHANGED = 4,
};

class PROPTARGET {
 public:
  // The text of a named property, or null when the object has none.
  virtual const char* get_property(const char* name) = 0;
  // Sets a property with visibility flags (PROP_VISIBILITY); a null value is
  // the empty value. Returns 1 on success, 0 when the object takes no such
  // property.
  virtual int set_property(const char* name, const char* value, std::int32_t flags) = 0;
  // Removes a property, marking the object changed; 1 on success.
  virtual int delete_property(const char* name) = 0;

 protected:
  PROPTARGET() = default;
  PROPTARGET(const PROPTARGET&) = default;
  PROPTARGET& operator=(const PROPTARGET&) = default;
  // Owners destroy their objects through their own types.
  ~PROPTARGET() = default;
};
