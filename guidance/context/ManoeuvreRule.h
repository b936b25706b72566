// The common base of the manoeuvre rules: each rule looks at the junction that the context has
// prepared (through its layers) and answers how the junction's work goes on.
#pragma once

class GuidanceContext;

class ManoeuvreRule {
 public:
  // Rule results. The context runs the same rule again for any other value.
  enum Result : int {
    kFailed = 0,         // the context falls back to CreateLegs
    kDone = 1,           // the next rule of the junction's sequence runs
    kNotReady = 4,       // map data is being fetched; the junction stays in work
    kNotApplicable = 5,  // the junction needs nothing further
  };

  // name: a constant text (the rule's own name); id: its slot in the rule table.
  ManoeuvreRule(const char* name, int id) : name_(name), id_(id) {}
  virtual ~ManoeuvreRule() = default;
  ManoeuvreRule(const ManoeuvreRule&) = delete;
  ManoeuvreRule& operator=(const ManoeuvreRule&) = delete;

  virtual int Execute(GuidanceContext* context) = 0;
  virtual ManoeuvreRule* GetInterface() { return this; }

  const char* GetName() const { return name_; }
  int GetId() const { return id_; }

 private:
  const char* name_;
  int id_;
};
