// The route options as the settings section "RouteOptions" keeps them: one 32-bit number a value,
// each with its default when missing. The three values whose names begin with DontUse hold the
// negation of their option; "OmitTollRoads" holds the option as it is (1 allows toll roads), the
// sense in which every reader and writer of the key takes it.
#pragma once

class RouteOptions;
class SettingsAccess;

// Reads every value into the options. A value that differs from the option replaces it and, for
// the values that shape the route, sets the options' changed flag; an equal one leaves the flag
// alone. No lock is taken: callers hold the options' lock.
void ReadRouteOptionsSettings(SettingsAccess& settings, RouteOptions& options);
// Writes every value, and "ShowTrafficAlert" in "CommonSettings": 1 when the options use traffic
// information and avoid jams, else 0.
void WriteRouteOptionsSettings(SettingsAccess& settings, const RouteOptions& options);
