// The small interfaces between a text-entry controller and its keyboard: the element ids of the
// keyboard forms, where a confirmed text goes, where the matches of a text come from, who hears
// every text change, and how key-block forms are opened. User-interface thread.
#pragma once

#include <string>
#include <vector>

class ElementFactory;
class SkinElement;
class SkinForm;
class SkinMessageHandler;
class String;

// The element ids of the keyboard forms; no derived controller changes them.
class IKeyboardInput {
 public:
  virtual ~IKeyboardInput() = default;
  virtual int GetHintLabelId() { return 905; }
  virtual int GetAuxElementId() { return 902; }
  virtual int GetResultListId() { return 904; }
  virtual int GetOkKeyId() { return 900; }
  virtual int GetCancelKeyId() { return 901; }
  virtual int GetBackspaceKeyId() { return 913; }
  virtual int GetBlockKey1Id() { return 910; }
  virtual int GetBlockKey2Id() { return 911; }
  virtual int GetBlockKey3Id() { return 912; }
  virtual int GetBlockKey4Id() { return 915; }
  virtual int GetPickerId() { return 919; }
  virtual int GetOkKey2Id() { return 10166; }
};

// What a keyboard calls back: the confirmed text, and the end of the input.
class IKeyboardTextSink {
 public:
  virtual ~IKeyboardTextSink() = default;
  virtual void AcceptText(const char* text) = 0;
  virtual void FinishInput() = 0;
  // The input ends without a text (the Cancel key); an owner that keeps nothing typed ends it as
  // FinishInput does.
  virtual void CancelInput() { FinishInput(); }
};

// The matches of a typed prefix, for the keyboard's result list.
class IKeyboardResultSource {
 public:
  virtual ~IKeyboardResultSource() = default;
  // Appends up to count matches from the first on; the number appended.
  virtual int GetMatches(const char* prefix, int first, int count, std::vector<std::string>& out) = 0;
  virtual int CountMatches(const char* prefix) = 0;
};

// The owning unit's sub-controller: every text change, and a country chosen in the drop-down.
class KeyboardTextListener {
 public:
  virtual ~KeyboardTextListener() = default;
  virtual void OnKeyboardText(const char* text) = 0;
  virtual void OnCountryText(const String& text) = 0;
  // True while the letters that may follow the text last handed over are still being searched:
  // the keys enabled meanwhile are those of an earlier text.
  virtual bool SearchesNextLetters() const { return false; }
};

// Opens and closes the key-block forms inside the keyboard form.
class IFormOpener {
 public:
  virtual ~IFormOpener() = default;
  virtual bool OpenForm(const char* name, SkinForm* form, SkinMessageHandler* handler, ElementFactory* factory,
                        SkinElement* parent, bool show) = 0;
  virtual bool CloseForm(const char* name, bool repaint) = 0;
};
