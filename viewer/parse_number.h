// Reading numbers out of typed text.
#pragma once

#include <cstdint>
#include <string>

// The value of a digit (0-9, a-f, A-F) in the base, or -1 for a character
// that does not belong to it.
int DigitValue(char c, int base);

// Turns typed text into a number: blanks and tabs skipped, one optional sign,
// then "$" and hex digits, "%" and binary digits, or decimal digits; reading
// stops at the first foreign character, no digits give 0, and the value
// wraps modulo 2^64.
int64_t ParseNumber(const std::string& text);

// The low 32 bits of ParseNumber as a signed number, as callers take it.
int32_t ParseNumber32(const std::string& text);

// The same reading, for file positions and counts: a number beyond 64 bits
// is held at the largest (or, negative, the smallest) 64-bit number instead
// of wrapping, so that a long run of digits means "as far as there is".
int64_t ParseNumberHeld(const std::string& text);
