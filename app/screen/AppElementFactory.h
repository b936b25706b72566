// The element factory through which the skin host builds every form: the toolkit's classes first
// (so a skin cannot replace one of them), then the program's own element classes, which the
// factory wires to the navigation data it is given. The program's classes (guidance panels,
// signposts, compass, map view, keyboards) come with their screens; until then their class names
// give null, as an unknown class does.
#pragma once

#include "skin/SkinElementFactory.h"

class NavEngineApi;

class AppElementFactory : public SkinElementFactory {
 public:
  AppElementFactory() = default;

  SkinElement* CreateElement(SkinNode* node) override;
  SkinContainer* CreateContainer(SkinNode* node) override;

  // The navigation engine whose guidance information the elements show (null detaches).
  void SetNavigationSource(NavEngineApi* engine) { navigationSource_ = engine; }
  NavEngineApi* GetNavigationSource() const { return navigationSource_; }
  // The connection settings object, the road icon set, the icon registry and the further host
  // object of the navigation-library host, handed on to the elements that need them.
  void SetConnection(void* connection) { connection_ = connection; }
  void SetRoadIconSet(void* icons) { roadIconSet_ = icons; }
  void SetIconRegistry(void* registry) { iconRegistry_ = registry; }
  void SetHostObject(void* object) { hostObject_ = object; }
  void* GetConnection() const { return connection_; }
  void* GetRoadIconSet() const { return roadIconSet_; }
  void* GetIconRegistry() const { return iconRegistry_; }
  void* GetHostObject() const { return hostObject_; }

 private:
  NavEngineApi* navigationSource_ = nullptr;
  void* connection_ = nullptr;
  void* roadIconSet_ = nullptr;
  void* iconRegistry_ = nullptr;
  void* hostObject_ = nullptr;
};
