// KeyPadListener: what the on-screen keyboard tells whoever owns the name
// being typed: a key, a delete, OK.
#pragma once

#include <cstdint>

class KeyPadListener {
 public:
  virtual ~KeyPadListener() = default;
  // The key at (column, row) of the key field was typed.
  virtual void appendKey(int32_t column, int32_t row) = 0;
  virtual void deleteLastKey() = 0;
  // OK: the name is done.
  virtual void commitName() = 0;
};
