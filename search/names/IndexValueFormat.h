// Small text helpers of the name searches: the value of an index record (a postcode) as text, and
// joining two heap texts.
#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"  // IntPair

// The value of a record as text into a buffer of capacity bytes (cut to fit, always terminated).
// Byte 10 of the record holds the form (bits 0-3) and a length (bits 4-7); the value starts at byte
// 11: form 0 a u16, 1 a u24, 2 a u32, each in decimal; form 3 a text of that length. Other forms,
// and a value that does not lie within the record's size, give an empty text. Answers the number
// of characters written.
int FormatIndexValue(const std::uint8_t* record, std::uint32_t recordSize, char* buffer, int capacity);

// A new heap text (std::malloc): first, the separator when first is not empty, then second. Frees
// first (std::free). Null texts count as empty.
char* ConcatAndFree(char* first, const char* second, const char* separator);

// Stores (a, b); answers a.
int InitIntPair(IntPair& pair, int a, int b);
