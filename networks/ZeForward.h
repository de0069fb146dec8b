// Forward declarations of the network types.
#pragma once

class ZeAlgorithmNode;
class ZeAlgorithmContext;
class ZeAlgorithmParser;
class ZeAlgorithmSerial;
struct ZeAlgorithmNetworkSettings;
