/*
 * Ties the name of each harness to the function that runs it, in one table that callers walk or
 * search by name. A declaration in the header alone does not make a harness reachable through this
 * table; it also needs a row here.
 */
#include "fuzz/FuzzTargets.h"

const std::vector<FuzzTarget>& FuzzTargets() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Names are written out by hand and need not follow the function's name: "target_kna"
  // runs FuzzExternalDestination, for example.
  static const std::vector<FuzzTarget> targets = {
      {"map_region_file", FuzzMapRegionFile}, {"map_blocks", FuzzMapBlocks},     {"xml_reader", FuzzXmlReader},
      {"http_response", FuzzHttpResponse},    {"registry_text", FuzzRegistryText}, {"nmea_drive", FuzzNmeaDrive},
      {"bmp_image", FuzzBmpImage},            {"png_image", FuzzPngImage},         {"bitmap_font", FuzzBitmapFont},
      {"nmea_device", FuzzNmeaDevice},       {"reg_file", FuzzRegFile},         {"tour_plan", FuzzTourPlan},
      {"target_kna", FuzzExternalDestination},
      {"skin_file", FuzzSkinFile},
      {"map_search", FuzzMapSearch},
      {"tmc_location_table", FuzzTmcLocationTable},
      {"online_traffic_reply", FuzzOnlineTrafficReply},
      {"stored_traffic_reply", FuzzStoredTrafficReply},
      {"traffic_messages", FuzzTrafficMessages},
      {"install_package", FuzzInstallPackage},
      {"track_file", FuzzTrackFile},
      {"road_icon_file", FuzzRoadIconFile},
      {"wav_file", FuzzWavFile},
      {"gps_driver_record", FuzzGpsDriverRecord},
      {"autoconfig_db", FuzzAutoConfigDb},
      {"vcard_file", FuzzVCards},
      {"poi_category_file", FuzzPoiCategoryFile},
      {"traffic_event_type_file", FuzzTrafficEventTypeFile},
      {"device_file", FuzzDeviceFile},
      {"key_table", FuzzKeyTable},
      {"language_reg", FuzzLanguageReg},
      {"modem_answer", FuzzModemAnswer},
      {"position_trace", FuzzPositionTrace},
      {"stored_destination", FuzzStoredDestination},
      {"rds_tmc_records", FuzzRdsTmcRecords},
  };
  return targets;
}
