// Builds the navigation engine from the host's parameter block: every component in one fixed order,
// wired to each other and to the host's services, with the position worker started last.
#pragma once

class NavEngine;
class NavEngineApi;
class NavEngineParams;

class NavEngineFactory {
 public:
  // Null (and nothing built) when the block lacks a required service.
  static NavEngine* Create(NavEngineParams* params);
};

// The engine's single entry: NavEngineFactory::Create.
NavEngineApi* CreateNavEngine(NavEngineParams* params);
