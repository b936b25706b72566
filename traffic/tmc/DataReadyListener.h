// Told that map data a waiting step asked for has arrived, so the step can go on.
#pragma once

class DataReadyListener {
 public:
  virtual ~DataReadyListener() = default;
  virtual void OnDataReady() = 0;
};
