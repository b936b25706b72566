// The skin host as screens and function units see it: opening and closing skin forms, enabling
// and finding their elements, placing forms into the four screen areas, skin texts and actions.
// User-interface thread.
#pragma once

#include "app/screen/AreaRect.h"
#include "foundation/GrowableArray.h"

class ElementFactory;
class IScreenManager;
class MainMenuForm;
class ScreenAreaSet;
class SkinElement;
class SkinForm;
class SkinMessageHandler;

class ISkinHost {
 public:
  virtual ~ISkinHost() = default;
  virtual bool Init() = 0;
  virtual int Exit() = 0;
  virtual ScreenAreaSet* GetScreenAreas() = 0;
  virtual void* GetSplashOwner() = 0;
  virtual MainMenuForm* GetMainMenuForm() = 0;
  virtual IScreenManager* GetScreenManager() = 0;
  // A given rectangle becomes the area's placement rectangle; a null form forgets the placed one.
  virtual void PlaceInMenuArea(SkinForm* form, const AreaRect* rect) = 0;
  virtual void PlaceInMainArea(SkinForm* form, const AreaRect* rect) = 0;
  virtual void PlaceInKeyboardArea(SkinForm* form, const AreaRect* rect) = 0;
  virtual bool FocusElement(int elementId, const char* formName) = 0;
  virtual int CollectElementIds(const char* formName, IntArray& ids) = 0;
  // Builds the named form into the main frame; a null factory means the host's own.
  virtual bool OpenForm(const char* formName, SkinForm* controller, const AreaRect* rect, SkinMessageHandler* handler,
                        ElementFactory* factory, SkinElement* parent, int flag) = 0;
  virtual bool CloseForm(const char* formName, int repaint) = 0;
  virtual bool EnableElementById(const char* formName, int elementId, bool redraw) = 0;
  virtual bool DisableElementById(const char* formName, int elementId, bool redraw) = 0;
  virtual bool EnableElement(const char* formName, int elementId, bool enable, bool redraw) = 0;
  virtual void UseSmallMainMenu() = 0;
  virtual void UseNormalMainMenu() = 0;
  virtual void RedrawMainMenu() = 0;
  virtual IScreenManager* GetScreenManager2() = 0;
  virtual bool ShowSplash(void* owner) = 0;
  virtual const char* GetSkinText(int number) = 0;
  virtual SkinElement* FindElement(const char* formName, int elementId) = 0;
  virtual bool PostAction(const char* target, const char* action) = 0;
  virtual AreaRect& GetMenuAreaRect(AreaRect& out) = 0;
  virtual AreaRect& GetMainAreaRect(AreaRect& out) = 0;
  virtual AreaRect& GetKeyboardAreaRect(AreaRect& out) = 0;
  virtual AreaRect& GetMenuPlacementRect(AreaRect& out) = 0;
  virtual AreaRect& GetMainPlacementRect(AreaRect& out) = 0;
  virtual AreaRect& GetKeyboardPlacementRect(AreaRect& out) = 0;
  virtual bool IsText997Empty() = 0;
  virtual bool IsText8006Set() = 0;
  virtual ElementFactory* GetElementFactory() = 0;
};
