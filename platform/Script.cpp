/*
 * Turns the text of an input script into a list of ScriptCommand values and keeps the table of
 * commands the program adds; nothing is run here. ParseScript takes the text line by line, cuts
 * comments, reads the first word as the verb and tries the built-in verbs before FindRegistered.
 * Key verbs go through KeyNameToVirtualKey, which also supplies the error text. The table sits
 * behind its own mutex, and a command must be registered before the script naming it is parsed,
 * since the handler is copied into the parsed command.
 */
#include "platform/Script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/Utf8.h"

namespace ce {

namespace {

struct NamedKey {
  const char* name;
  int virtualKey;  // 0: the name has no key
};

// The skin's key names with the first virtual key that the skin translates to each name's code.
constexpr NamedKey kKeys[] = {
    {"hk1", 0xC1}, {"hk2", 0xC2}, {"hk3", 0xC3}, {"hk4", 0xC4}, {"hk5", 0xC5},
    {"left", 0x25}, {"up", 0x26}, {"right", 0x27}, {"down", 0x28},
    {"enter", 0x0D}, {"back", 0x08}, {"esc", 0x1B}, {"pgup", 0x21}, {"pgdn", 0x22},
    {"home", 0x24}, {"select", 0x29},
    {"k0", 0x30}, {"k1", 0x31}, {"k2", 0x32}, {"k3", 0x33}, {"k4", 0x34},
    {"k5", 0x35}, {"k6", 0x36}, {"k7", 0x37}, {"k8", 0x38}, {"k9", 0x39},
    {"multiply", 0x3A}, {"k*", 0x3A}, {"add", 0x6A}, {"k+", 0x6A}, {"divide", 0x6F}, {"k/", 0x6F},
    {"play", 0xFA}, {"lmenu", 0xA4}, {"rmenu", 0xA5},
    {"lbracket", 0xDB}, {"rbracket", 0xDD}, {"apostrophe", 0xDE}, {"off", 0xDF},
    {"hash", 0x3B}, {"k#", 0x3B}, {"daynight", 0x3C}, {"northdirection", 0x3D},
    {"repeat", 0x3E}, {"traffic", 0x3F},
    {"sc_in", 0}, {"sc_out", 0},
    {"vol+", 0xAF}, {"vol-", 0xAE},
    {"map_left", 0}, {"map_right", 0}, {"map_down", 0}, {"map_up", 0},
};

// Key names are folded to lower case, so HK1 finds hk1; verbs are not. The cast matters because
// tolower is undefined for negative char values.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Keep in step with the verbs ParseScript tests: those are matched before the registry, so a
// handler under such a name would never be reached.
constexpr std::string_view kBuiltInCommands[] = {"tap",  "press", "move", "release", "key",  "keydown",
                                                 "keyup", "type", "wait", "idle",    "shot", "quit"};

// The program's own commands, by name.
struct CommandRegistry {
  std::mutex mutex;
  // less<> lets a string_view be looked up without building a string.
  std::map<std::string, ScriptCommandHandler, std::less<>> handlers;
};

CommandRegistry& Registry() {
  static CommandRegistry* registry = new CommandRegistry;  // handlers may run until the process ends
  return *registry;
}

bool FindRegistered(std::string_view name, ScriptCommandHandler& handler) {
  CommandRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto it = registry.handlers.find(name);
  if (it == registry.handlers.end()) return false;
  // A copy, so the handler can later run without the registry's lock.
  handler = it->second;
  return true;
}

// Words separated by blanks; a word in double quotes runs to the next quote and may hold blanks.
bool SplitWords(const std::string& text, std::vector<std::string>& words) {
  // A quote is special only where a word starts: a "b c" d gives a, b c and d, while x"y z" gives
  // x"y and z". An empty pair of quotes gives an empty word.
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return true;
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string::npos) return false;
      words.push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      // For the last word the search gives npos, which min turns into the text's end.
      const std::size_t end = std::min(text.find_first_of(" \t", i), text.size());
      words.push_back(text.substr(i, end - i));
      i = end;
    }
  }
}

bool ToInt(const std::string& word, long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  // The whole word must be a number: 12 passes, 12x does not. value is written even when the
  // answer is false.
  return end && *end == 0;
}

}  // namespace

bool RegisterScriptCommand(std::string_view name, ScriptCommandHandler handler) {
  if (!handler || name.empty() || name.front() == '#' || name.find_first_of(" \t\r\n\"") != std::string_view::npos) {
    return false;
  }
  for (std::string_view builtIn : kBuiltInCommands) {
    if (name == builtIn) return false;
  }
  CommandRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // emplace keeps an existing entry, so a second registration of a name answers false and the
  // first handler stays.
  return registry.handlers.emplace(std::string(name), std::move(handler)).second;
}

bool KeyNameToVirtualKey(std::string_view name, BYTE& virtualKey, std::string& error) {
  const std::string lower = Lower(name);
  // 0x3b gives 0x3B; 0x0 and values above 0xFE are refused. A bare 0x is too short and ends as an
  // unknown name.
  if (lower.size() > 2 && lower.rfind("0x", 0) == 0) {
    char* end = nullptr;
    const long value = std::strtol(lower.c_str() + 2, &end, 16);
    if (end && *end == 0 && value > 0 && value <= 0xFE) {
      virtualKey = static_cast<BYTE>(value);
      return true;
    }
    error = "not a virtual key: " + std::string(name);
    return false;
  }
  // f5 gives 0x70 + 5 - 1 = 0x74 and f24 gives 0x87; f0 and f25 fall through to the table, which
  // has neither.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    long n = 0;
    if (ToInt(lower.substr(1), n) && n >= 1 && n <= 24) {
      virtualKey = static_cast<BYTE>(0x70 + n - 1);
      return true;
    }
  }
  for (const NamedKey& key : kKeys) {
    if (lower != key.name) continue;
    if (key.virtualKey == 0) {
      error = "no key of the device sends \"" + std::string(name) + "\"";
      return false;
    }
    virtualKey = static_cast<BYTE>(key.virtualKey);
    return true;
  }
  error = "unknown key name \"" + std::string(name) + "\"";
  return false;
}

// On failure the commands of the earlier lines stay in the vector, so the caller must look at the
// result before using them.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error) {
  using Kind = ScriptCommand::Kind;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& message) {
    error = ScriptError{number, message};
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string body = line;
    // Comments start at a '#' outside quotes (key names such as "k#" stand in quotes or after a word).
    bool quoted = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '"') quoted = !quoted;
      if (body[i] == '#' && !quoted && (i == 0 || std::isspace(static_cast<unsigned char>(body[i - 1])))) {
        body.resize(i);
        break;
      }
    }
    std::istringstream words(body);
    std::string verb;
    // Blank and comment-only lines give no command but are counted, so error numbers match the
    // text.
    if (!(words >> verb)) continue;
    ScriptCommand command;
    command.line = number;
    std::string rest;
    std::getline(words, rest);
    rest.erase(0, rest.find_first_not_of(" \t"));
    // For an empty rest the search gives npos, and npos + 1 wraps to 0, so the erase starts at 0.
    rest.erase(rest.find_last_not_of(" \t") + 1 == 0 ? 0 : rest.find_last_not_of(" \t") + 1);
    std::istringstream args(rest);
    std::vector<std::string> parts;
    // Split without regard to quotes; type and registered commands work on rest instead, where
    // blanks inside quotes are kept.
    for (std::string part; args >> part;) parts.push_back(part);
    auto point = [&](Kind kind) {
      long x = 0, y = 0;
      if (parts.size() != 2 || !ToInt(parts[0], x) || !ToInt(parts[1], y)) return fail(verb + " wants X Y");
      command.kind = kind;
      command.x = static_cast<int>(x);
      command.y = static_cast<int>(y);
      return true;
    };
    auto key = [&](Kind kind) {
      if (parts.size() != 1) return fail(verb + " wants one key name");
      std::string name = parts[0];
      // The length test keeps a lone quote character from counting as both ends.
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      std::string why;
      if (!KeyNameToVirtualKey(name, command.virtualKey, why)) return fail(why);
      command.kind = kind;
      return true;
    };
    bool ok = true;
    if (verb == "tap") ok = point(Kind::Tap);
    else if (verb == "press") ok = point(Kind::Press);
    else if (verb == "move") ok = point(Kind::Move);
    else if (verb == "release") ok = point(Kind::Release);
    else if (verb == "key") ok = key(Kind::Key);
    else if (verb == "keydown") ok = key(Kind::KeyDown);
    else if (verb == "keyup") ok = key(Kind::KeyUp);
    else if (verb == "type") {
      // Only the outer quotes are removed: type "a"b" yields a"b.
      if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return fail("type wants \"TEXT\"");
      command.kind = Kind::Type;
      command.text = FromUtf8(rest.substr(1, rest.size() - 2));
    } else if (verb == "wait") {
      long ms = 0;
      if (parts.size() != 1 || !ToInt(parts[0], ms) || ms < 0) return fail("wait wants milliseconds");
      command.kind = Kind::Wait;
      command.milliseconds = static_cast<DWORD>(ms);
    } else if (verb == "idle") {
      if (!parts.empty()) return fail(verb + " takes nothing");
      command.kind = Kind::Idle;
    } else if (verb == "quit") {
      // An exit code makes a script end the program as the program itself would (99: restart).
      long code = 0;
      if (parts.size() > 1 || (parts.size() == 1 && (!ToInt(parts[0], code) || code < 0 || code > 255))) {
        return fail("quit wants nothing or an exit code from 0 to 255");
      }
      command.kind = Kind::Quit;
      command.exitCode = static_cast<int>(code);
    } else if (verb == "shot") {
      if (parts.size() != 1) return fail("shot wants a file name");
      command.kind = Kind::Shot;
      command.file = parts[0];
    } else if (FindRegistered(verb, command.handler)) {
      command.kind = Kind::Registered;
      command.words.push_back(verb);
      if (!SplitWords(rest, command.words)) return fail(verb + ": a quote is not closed");
    } else {
      return fail("unknown command \"" + verb + "\"");
    }
    // Only the pointer and key verbs report through ok; the others have returned already on
    // failure.
    if (!ok) return false;
    commands.push_back(command);
  }
  return true;
}

}  // namespace ce
