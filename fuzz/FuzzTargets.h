// One entry point per reader of outside data: each takes the bytes as a user's file or a peer's
// reply arrives and feeds them through the reader the program uses. A libFuzzer program
// (fuzz/tools_main, built with -DVELOMAR_FUZZ=ON) calls one of them per input; the corpus replay
// test calls each once over every file of its seed corpus, so a fault found once stays found in
// the ordinary sanitizer build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Each returns 0; a fault shows as a sanitizer report, a crash or an endless run.
int FuzzMapRegionFile(const std::uint8_t* data, std::size_t size);  // open, route on and match to a map file
int FuzzMapBlocks(const std::uint8_t* data, std::size_t size);      // vector, name, POI, LZMA block parts
int FuzzXmlReader(const std::uint8_t* data, std::size_t size);
int FuzzHttpResponse(const std::uint8_t* data, std::size_t size);   // head and (chunked) body
int FuzzRegistryText(const std::uint8_t* data, std::size_t size);
int FuzzNmeaDrive(const std::uint8_t* data, std::size_t size);
int FuzzNmeaDevice(const std::uint8_t* data, std::size_t size);   // receiver bytes into line assembly and parsing
int FuzzBmpImage(const std::uint8_t* data, std::size_t size);
int FuzzPngImage(const std::uint8_t* data, std::size_t size);
int FuzzBitmapFont(const std::uint8_t* data, std::size_t size);
int FuzzRegFile(const std::uint8_t* data, std::size_t size);  // the shell's reads and edits of a settings file
int FuzzTourPlan(const std::uint8_t* data, std::size_t size);  // tourplan.xml read, reordered, written, read again
int FuzzExternalDestination(const std::uint8_t* data, std::size_t size);  // target.kna
int FuzzSkinFile(const std::uint8_t* data, std::size_t size);            // main frame with includes, plain or compressed
int FuzzMapSearch(const std::uint8_t* data, std::size_t size);           // an address typed on a map file
int FuzzTmcLocationTable(const std::uint8_t* data, std::size_t size);    // code index and location blocks of a map file
int FuzzOnlineTrafficReply(const std::uint8_t* data, std::size_t size);  // reply document, then its parts
int FuzzStoredTrafficReply(const std::uint8_t* data, std::size_t size);  // mode byte, then the stored reply file
int FuzzTrafficMessages(const std::uint8_t* data, std::size_t size);     // a traffic message document
int FuzzInstallPackage(const std::uint8_t* data, std::size_t size);     // the cabinet installer's package
int FuzzTrackFile(const std::uint8_t* data, std::size_t size);          // a track file, line by line
int FuzzRoadIconFile(const std::uint8_t* data, std::size_t size);        // roadicon\roadicons.ri over a skin
int FuzzWavFile(const std::uint8_t* data, std::size_t size);            // a sound file, plain or compressed
int FuzzGpsDriverRecord(const std::uint8_t* data, std::size_t size);    // the GPS driver's fix records
int FuzzAutoConfigDb(const std::uint8_t* data, std::size_t size);       // the operator database of auto-configuration
int FuzzVCards(const std::uint8_t* data, std::size_t size);             // a vCard file of contacts for the device
int FuzzPoiCategoryFile(const std::uint8_t* data, std::size_t size);    // poi\poi.pc: POI types and search trees
int FuzzTrafficEventTypeFile(const std::uint8_t* data, std::size_t size);  // tti\tti.te: traffic event types
int FuzzDeviceFile(const std::uint8_t* data, std::size_t size);         // the device model file ".device"
int FuzzKeyTable(const std::uint8_t* data, std::size_t size);           // the display's "keytable.txt"
int FuzzLanguageReg(const std::uint8_t* data, std::size_t size);        // "Language.reg" of the shell and navigator
int FuzzModemAnswer(const std::uint8_t* data, std::size_t size);        // the modem's answers to AT commands
int FuzzPositionTrace(const std::uint8_t* data, std::size_t size);      // the recorded position trace "PoTrace.trc"
int FuzzStoredDestination(const std::uint8_t* data, std::size_t size);  // the destination stored for the next start
int FuzzRdsTmcRecords(const std::uint8_t* data, std::size_t size);      // the RDS-TMC receiver's message records

struct FuzzTarget {
  const char* name;  // also the name of its corpus folder (fuzz/corpus/<name>) and program (fuzz_<name>)
  int (*run)(const std::uint8_t* data, std::size_t size);
};

const std::vector<FuzzTarget>& FuzzTargets();
