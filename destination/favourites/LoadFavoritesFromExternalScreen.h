// The view that loads favourites from an external source: a loader, running on its own thread,
// hands over destinations one by one, reports its end and asks for the received ones to be
// stored; the view shows the state and stores them on the user-interface thread under names
// that do not replace an existing favourite. The received list is shared with the loader's thread
// under one lock that all views use.
#pragma once

#include <cstdint>
#include <memory>

#include "app/screen/ScreenForm.h"
#include "routing/DestinationList.h"

class CountryAliasTable;
class CriticalSection;
class DestinationRecord;
class FavouriteEntry;
class ISkinHost;

// What the loader calls, on its own thread.
class FavouritesImportListener {
 public:
  virtual ~FavouritesImportListener() = default;
  virtual void AddDestination(const DestinationRecord& record) = 0;
  virtual void ImportFinished(std::int32_t status) = 0;
  virtual void StoreReceived() = 0;
};

class FavouritesLoader {
 public:
  virtual ~FavouritesLoader() = default;
  // True when the import has started.
  virtual bool StartImport(FavouritesImportListener* listener, const CountryAliasTable* countries) = 0;
  // Returns once the loader calls the listener no more.
  virtual void StopImport() = 0;
  virtual void CancelImport() = 0;
};

class LoadFavoritesFromExternalScreen : public ScreenForm, public FavouritesImportListener {
 public:
  static constexpr const char* kFormName = "LoadFavoritesFromExternalView";
  static constexpr int kStatusElement = 10227;
  static constexpr int kProgressElement = 10228;
  static constexpr std::int32_t kFinishedEvent = 581;
  static constexpr std::int32_t kStoreEvent = 582;
  static constexpr int kNothingToLoadText = 20800;
  static constexpr int kLoadingText = 20801;
  static constexpr int kLoadedText = 20802;
  // Geocode type of the favourites that the external source delivered.
  static constexpr int kReceivedGeocodeType = 2;
  static constexpr std::size_t kMaxStatusText = 1023;

  LoadFavoritesFromExternalScreen(ISkinHost* host, const CountryAliasTable* countries, FavouriteEntry* entry)
      : host_(host), countries_(countries), entry_(entry) {}
  ~LoadFavoritesFromExternalScreen() override;
  // Owned; null: nothing is imported.
  void SetLoader(std::unique_ptr<FavouritesLoader> loader) { loader_ = std::move(loader); }

  void OnLoad() override;
  void OnUnload() override;
  void OnUserEvent(SEV_USER* event) override;

  void AddDestination(const DestinationRecord& record) override;
  void ImportFinished(std::int32_t status) override;
  void StoreReceived() override;

  // Event 581: the status shown; the old received favourites go on success.
  void ShowResult();
  // Event 582: every received destination stored under a name of its own.
  void StoreReceivedDestinations();
  // The skin text shown for an import status other than 0.
  static int StatusTextId(std::int32_t status);
  int GetReceivedCount();

 private:
  static CriticalSection& Lock();
  void SetStatus(const std::string& text);
  void HideProgress();
  SkinElement* Find(int id);
  void Post(std::int32_t code);

  ISkinHost* host_;
  const CountryAliasTable* countries_;
  FavouriteEntry* entry_;
  std::unique_ptr<FavouritesLoader> loader_;
  SkinElement* status_ = nullptr;
  DestinationList received_;
  std::int32_t importStatus_ = 0;
};
