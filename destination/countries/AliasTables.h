// The country and province alias tables that the destination input and the map view share, made
// by the screen component through this owner: the province table refers to countries, so it is
// made after the country table and deleted before it.
#pragma once

#include <memory>

#include "app/frame/DestinationUnitInit.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"

class AliasTables : public AliasTableOwner {
 public:
  AliasTables() = default;
  ~AliasTables() override { DestroyTables(); }
  AliasTables(const AliasTables&) = delete;
  AliasTables& operator=(const AliasTables&) = delete;

  bool CreateTables() override {
    if (!countries_) countries_ = std::make_unique<CountryAliasTable>();
    if (!provinces_) provinces_ = std::make_unique<ProvinceAliasTable>();
    return countries_ && provinces_;
  }
  void DestroyTables() override {
    provinces_.reset();
    countries_.reset();
  }
  CountryAliasTable* GetCountryTable() override { return countries_.get(); }
  ProvinceAliasTable* GetProvinceTable() override { return provinces_.get(); }

 private:
  std::unique_ptr<CountryAliasTable> countries_;
  std::unique_ptr<ProvinceAliasTable> provinces_;
};
