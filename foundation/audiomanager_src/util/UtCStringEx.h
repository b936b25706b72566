// The reference-counted string of the audio-manager library: a pointer to the characters of a
// UtStringData block. Copies share the block; a write to a shared block copies it first. The
// wide form holds UTF-16, the narrow form text in the ANSI code page.
#pragma once

#include "foundation/audiomanager_src/util/UtStringMgr.h"

template <class Char>
class UtCStringExT {
 public:
  UtCStringExT();
  explicit UtCStringExT(UtStringMgr* manager);
  UtCStringExT(const UtCStringExT& other);
  UtCStringExT& operator=(const UtCStringExT& other);
  ~UtCStringExT();

  // Points the string at the manager's nil block (the global manager, reported, without one).
  void InitEmpty(UtStringMgr* manager);
  void CopyConstruct(const UtCStringExT& other);

  // Sets the text from UTF-16 text of `length` characters (-1: up to its terminator); the narrow
  // form converts it to the ANSI code page.
  void SetString(const char16_t* text, int length);
  // Assign a text of `length` characters (-1: up to its terminator); the text may lie inside the
  // string's own buffer.
  void AssignText(const Char* text, int length);
  void SetStringChecked(const Char* text, int length);

  // A writable buffer for at least `chars` characters (plus terminator).
  Char* GetBuffer(int chars);
  // Ends a GetBuffer: the length is `length`, or with -1 the position of the first terminator.
  void ReleaseBuffer(int length = -1);
  void SetLength(int length);
  Char* GetBufferSetLength(int length);
  void Empty();

  // Replaces every occurrence of `oldText` by `newText`; the number of replacements (0 for an
  // empty or null oldText).
  int Replace(const Char* oldText, const Char* newText);

  const Char* GetString() const { return chars_; }
  int GetLength() const { return Data()->length; }
  int GetCapacity() const { return Data()->capacity; }
  bool IsEmpty() const { return GetLength() == 0; }
  // The block's reference count (tests and diagnostics).
  int RefCount() const { return Data()->refs.load(); }

 private:
  UtStringData* Data() const;
  void Attach(UtStringData* data);
  // Makes the block unshared and large enough for `chars` characters; null when that failed.
  Char* PrepareWrite(int chars);

  Char* chars_ = nullptr;
};

using UtCStringEx = UtCStringExT<char16_t>;
using UtCStringExNarrow = UtCStringExT<char>;

extern template class UtCStringExT<char16_t>;
extern template class UtCStringExT<char>;
