// Forward declarations of the signal generator and envelope generator types.
#pragma once

class ZeSignalShapeTables;
class ZeSignalGenerator;
class ZeBandLimitedTable;
struct ZeSignalShapeSettings;
struct ZeHarmonicSpectrum;
class ZeADSR;
struct ZeADSRSettings;
struct ZeADSRVoice;
