#pragma once

// Positions of the sun and times of the new moons, good to well under a minute for the
// twentieth and twenty-first centuries: enough to put every solar term and every new moon
// of 1901-2050 on the right day in China Standard Time.
//
// Instants are Julian days in Universal Time unless a name says TT (terrestrial time).

namespace lm::astronomy {

// TT - UT in seconds for a decimal year (polynomial fits to observed values; 1900-2150).
double deltaTSeconds(double decimalYear);

double terrestrialToUniversal(double jdTT);

// Apparent geocentric ecliptic longitude of the sun in degrees [0, 360), of date.
double apparentSolarLongitude(double jdTT);

// The instant (UT) at which the sun's apparent longitude reaches `degrees`, searched near
// `jdGuessUT` (within a few weeks of it).
double solarLongitudeInstant(double degrees, double jdGuessUT);

// The instant (UT) of the k-th new moon counted from the one of 6 January 2000.
double newMoonInstant(int lunation);

// The number of the last new moon at or before the instant `jdUT`.
int lunationAtOrBefore(double jdUT);

// The civil day (Julian day number) on which an instant falls in China Standard Time.
long long chinaDayNumber(double jdUT);

} // namespace lm::astronomy
