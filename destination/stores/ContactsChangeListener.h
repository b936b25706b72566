// Told by the contacts reader when a load finds other contacts than the load before.
#pragma once

class ContactsChangeListener {
 public:
  virtual ~ContactsChangeListener() = default;
  virtual void OnContactsChanged() = 0;
};
