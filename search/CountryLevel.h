// Level 0 of the address input: the countries of the map files, typed in a trie of their names
// (built on first use from the country tables of the server's usable files and a name map from
// map country code to name; a code the map does not name is left out). Characters are looked up
// exactly as given. Every operation is done at once (state 12).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "search/CountryTrieNode.h"

class DestinationList;

class CountryLevel : public NavJob {
 public:
  static constexpr int kMaxText = 102;

  explicit CountryLevel(MapDataServer* server = nullptr);
  ~CountryLevel() override;

  NavJob* GetInterface() override { return this; }
  void Step() override {}
  void Restart() override {}

  // Takes effect when the trie is next built.
  void SetNameMap(const std::map<int, std::string>& names) { names_ = names; }

  void TypeChar(std::uint8_t c);
  void DeleteChar();
  void SetText(const char* text);
  void ListNextChars(std::vector<std::uint8_t>* list);
  void CountMatches(int* out);
  // Copies of the countries at positions first .. last (inclusive).
  void FetchItems(DestinationList* list, int first, int last);
  // Drops the trie (built again with the name map then set), the position and the text.
  void Reset();

  const char* GetText() const { return text_; }

 private:
  void Load();
  void AddName(const std::string& name, std::int16_t code);
  void Append(std::uint8_t c);

  std::map<int, std::string> names_;
  std::unique_ptr<CountryTrieNode> root_;
  CountryTrieNode empty_;  // where a text that no name continues leads
  CountryTrieNode* current_ = nullptr;
  CountryTrieNode* emptyFrom_ = nullptr;  // the node of the text kept when the empty node was reached
  char text_[kMaxText + 1] = {};
  int length_ = 0;
};
