// The data sources of the guidance elements, owned for the program's element factory: the
// signpost data source, the manoeuvre status model and the national signpost colours (filled
// once). Registered with the factory, they follow its navigation source (attached to the engine's
// guidance snapshot, detached for null) and its makers of the elements that show them get them.
// The sources outlive every element made with them: the program keeps them longer than its
// screen component.
#pragma once

#include "mapview/GpsStatusModel.h"
#include "mapview/SignpostDataSource.h"
#include "mapview/SignpostStyleTable.h"

class AppElementFactory;
class NavEngineApi;

class ElementDataSources {
 public:
  ElementDataSources();
  ElementDataSources(const ElementDataSources&) = delete;
  ElementDataSources& operator=(const ElementDataSources&) = delete;

  // Follows the factory's navigation source from now on, and makes the distance box for it.
  void Register(AppElementFactory& factory);
  // Both sources attach to the engine's guidance snapshot; null detaches them, and the elements
  // keep showing their last state.
  void SetNavigationSource(NavEngineApi* engine);

  SignpostDataSource& GetSignpostDataSource() { return signposts_; }
  GpsStatusModel& GetGpsStatusModel() { return status_; }
  const SignpostStyleTable& GetStyleTable() const { return styles_; }

 private:
  SignpostDataSource signposts_;
  GpsStatusModel status_;
  SignpostStyleTable styles_;
};
