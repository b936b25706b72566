// The element factory through which the skin host builds every form: the toolkit's extended
// classes first (so a skin or the program cannot replace one of them; the edit field and the
// registry launcher button included, and every element with its focus frame), then the program's
// own element and container classes by name, compared without regard to case. The program
// registers its classes' makers (AddElementMaker, AddContainerMaker), each screen library those
// of its screens; the makers get the navigation data the factory is given. A class no one makes
// gives null, as an unknown class does.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "skin/SkinExtElementFactory.h"

class NavEngineApi;

class AppElementFactory : public SkinExtElementFactory {
 public:
  // Make the element (container) of the node with the global allocation operator; null when it
  // cannot be made. The factory is the one asking, with its navigation data.
  using ElementMaker = std::function<SkinElement*(SkinNode* node, AppElementFactory& factory)>;
  using ContainerMaker = std::function<SkinContainer*(SkinNode* node, AppElementFactory& factory)>;
  // Told every navigation source the factory is given (null included), in the order of adding.
  using NavigationSourceListener = std::function<void(NavEngineApi* engine)>;

  // Null: the program's platform focus frame renderer.
  explicit AppElementFactory(FocusFrameRenderer* focusRenderer = nullptr) : SkinExtElementFactory(focusRenderer) {}

  // A later maker of the same name (without regard to case) replaces the earlier one. False for
  // an empty name or maker.
  bool AddElementMaker(const char* className, ElementMaker maker);
  bool AddContainerMaker(const char* className, ContainerMaker maker);

  SkinElement* CreateElement(SkinNode* node) override;
  SkinContainer* CreateContainer(SkinNode* node) override;

  // The navigation engine whose guidance information the elements show (null detaches): stored,
  // then handed to every navigation source listener.
  void SetNavigationSource(NavEngineApi* engine);
  // The data sources a screen library keeps for its elements follow the navigation source.
  // False for an empty listener.
  bool AddNavigationSourceListener(NavigationSourceListener listener);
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
  template <class Maker>
  static bool Add(std::vector<std::pair<std::string, Maker>>& makers, const char* className, Maker maker);
  template <class Maker>
  static const Maker* Find(const std::vector<std::pair<std::string, Maker>>& makers, SkinNode* node);

  std::vector<std::pair<std::string, ElementMaker>> elementMakers_;
  std::vector<std::pair<std::string, ContainerMaker>> containerMakers_;
  // While the toolkit's factory runs, CreateContainer answers with the toolkit's containers only:
  // the toolkit's element classes come before the program's containers.
  int askingToolkit_ = 0;
  NavEngineApi* navigationSource_ = nullptr;
  std::vector<NavigationSourceListener> navigationSourceListeners_;
  void* connection_ = nullptr;
  void* roadIconSet_ = nullptr;
  void* iconRegistry_ = nullptr;
  void* hostObject_ = nullptr;
};
