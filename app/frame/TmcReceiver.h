// The RDS-TMC receiver as the program's other parts reach it: the TMC component opens and closes
// it, the TMC service forwards the screens' commands and the state observer to it. The receiver
// itself (devices/) reports to one listener, the TMC service, on the user-interface thread.
#pragma once

#include <cstdint>

class TmcInputEvents;
class TmcInputListener;

class TmcReceiver {
 public:
  virtual ~TmcReceiver() = default;
  // True when the receiver library initialised the receiver and the station search runs; the
  // listener is kept either way.
  virtual bool Open(TmcInputListener* listener) = 0;
  // Saves the station and lets go of the library; true.
  virtual bool Close() = 0;
  // The next station upwards or downwards; the tuner's answer.
  virtual std::uint8_t TuneUp() = 0;
  virtual std::uint8_t TuneDown() = 0;
  virtual bool IsOpen() const = 0;
  // Restarts the library's receiver, but only while a station is found.
  virtual void ReInitIfFound() = 0;
  // Between the tuner's ready notice and the next loss of the station.
  virtual bool IsStationFound() const = 0;
  // The one that is told when a service kind's messages go or get a new validity (CancelKind and
  // SetKindValidity are its OnEvent and OnEventWithParam); null: none.
  virtual void SetStateObserver(TmcInputEvents* observer) = 0;
  // A byte the TMC service passes on; the receiver keeps it and never acts on it.
  virtual void SetMark(std::uint8_t /*mark*/) {}
};
