#include "destination/stores/ContactsSource.h"

bool ContactsSource::Open() { return false; }

bool ContactsSource::ReadProperty(ce::CEPROPID, ce::CEPROPVAL*) { return false; }

int ContactsSource::GetRecordCount() { return 0; }

bool ContactsSource::Seek(ce::DWORD, std::uintptr_t, int*) { return false; }

void ContactsSource::Close() {}
