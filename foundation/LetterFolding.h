// Accent-blind grouping and ordering of Latin-1 names (ANSI code page 1252): A-umlaut sorts and
// matches with A, C-cedilla with C. Pure functions, shared by the keyboards, the country lists and
// the name search.
#pragma once

constexpr int kLetterGroupCount = 11;

// Group 0 holds the blank, separators and signs; groups 1 to 10 the capital letters A, E, I, O, U,
// N, Y, D, C and S with their accented forms. With group -1 the index of the first group that holds
// c; with a group 0 to 10 that index when the group holds c. -1 otherwise (the terminator is in no
// group). Only capitals are grouped: callers upper-case first.
int GetLetterGroup(unsigned char c, int group);

// qsort comparator over an array of text pointers (each argument points at a const char*). Each
// text is compared from its first "#" on (a text without "#" compares as empty); the first pair of
// characters that differs decides, after both are folded to their group's base letter, so letters
// of one group compare equal whatever follows. A prefix sorts first.
int CompareFoldedNames(const void* a, const void* b);
